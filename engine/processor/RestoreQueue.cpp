#include "RestoreQueue.h"

namespace kestruneamp
{
void RestoreQueue::push (juce::ValueTree tree)
{
    const std::lock_guard<std::mutex> guard (mutex);
    trees.push_back (std::move (tree));
}

std::optional<juce::ValueTree> RestoreQueue::pop()
{
    const std::lock_guard<std::mutex> guard (mutex);
    if (trees.empty())
        return std::nullopt;

    auto tree = std::move (trees.front());
    trees.pop_front();
    return tree;
}
} // namespace kestruneamp
