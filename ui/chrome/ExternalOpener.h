#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kestruneamp
{
// How the chrome opens a web address in the user's browser: through the platform's own launcher
// (no shell). Tests replace it to see what would open. Message thread.
using ExternalOpener = std::function<bool (const juce::String& url)>;

// Opens the address with the current opener; false when it could not.
bool openExternalUrl (const juce::String& url);

// Replaces the opener; an empty one restores the platform's. Returns the previous one.
ExternalOpener setExternalOpener (ExternalOpener opener);
} // namespace kestruneamp
