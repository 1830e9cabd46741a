#pragma once

#include <juce_core/juce_core.h>

// What the build was made from, read from the checkout at build time: the about panel's build
// stamp shows them. Outside a checkout the texts are empty, the time 0 and the build not dirty.
namespace kestruneamp
{
// The checked-out commit: seven lower-case hexadecimal digits.
juce::String buildCommit();
// The commit's time in UTC as one number whose decimal digits read YYYYMMDDhhmmss.
juce::int64 buildTime();
// Tracked files had uncommitted changes.
bool buildDirty();
// The account name of whoever made the build.
juce::String builtBy();
} // namespace kestruneamp
