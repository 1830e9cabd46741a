#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <deque>
#include <mutex>
#include <optional>

namespace kestruneamp
{
// The accepted state trees that wait to be applied on the message thread, oldest first. A host
// may hand several states over in a row, from any of its threads; they are applied in the order
// they came, also when one of them has to wait for a workspace operation to end.
class RestoreQueue
{
public:
    // Any thread. The tree is handed over whole: nothing else may hold it.
    void push (juce::ValueTree tree);

    // The oldest tree, or nothing. Message thread.
    std::optional<juce::ValueTree> pop();

private:
    std::mutex mutex;
    std::deque<juce::ValueTree> trees; // under mutex
};
} // namespace kestruneamp
