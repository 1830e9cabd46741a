#pragma once

#include <juce_core/juce_core.h>

// The text that carries a drag of impulse-response items inside the impulse-response tree: the
// prefix, then the full path of every dragged item, one per line.
namespace kestruneamp
{
inline constexpr const char* irDragPrefix = "kestruneamp-ir:";

juce::String describeIrDrag (const juce::StringArray& paths);

// The paths a drag description carries: none unless it begins with the prefix; empty lines after
// the prefix carry no path.
juce::StringArray irDragPaths (const juce::String& description);
} // namespace kestruneamp
