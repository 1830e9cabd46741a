#pragma once

#include <juce_core/juce_core.h>

namespace kestruneamp
{
// The demo loops one chain can play into its input in place of the instrument: audio files in a
// developer folder under the user's home folder, not shipped with the product.
struct DemoLoopTable
{
    juce::StringArray names; // shown to the user
    juce::StringArray files; // in the same order
    juce::String folder;     // relative to the user's home folder
};

// The bass chain's table, or the other chains' one. Built on first use.
const DemoLoopTable& demoLoops (bool bassChain);
} // namespace kestruneamp
