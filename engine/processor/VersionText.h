#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// Release version texts: an optional leading "v" or "V", then exactly three runs of 1 to 6
// decimal digits separated by single dots ("1.2.3", "v10.0.15").
namespace wendmark::appkit
{
bool isVersionText (const juce::String& text);

// major, minor, patch of a text that passes isVersionText (0.0.0 for any other).
std::array<std::uint32_t, 3> parseVersion (const juce::String& text);

// Whether the candidate is a newer version than the current one. An invalid or 0.0.0 candidate
// is never newer; an empty or invalid current version is older than any valid candidate.
bool isNewerVersion (const juce::String& current, const juce::String& candidate);
} // namespace wendmark::appkit
