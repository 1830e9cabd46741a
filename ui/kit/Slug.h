#pragma once

#include <juce_core/juce_core.h>

namespace kestruneamp::face
{
// The file-name slug of a text (pack keys, band and reverb names): ASCII letters lower-cased,
// digits kept, every other character (non-ASCII letters too) a "-", runs of "-" folded to one and
// "-" trimmed from both ends. "name:Ac/Dc  Box!" gives "name-ac-dc-box"; "---" gives "".
juce::String slug (const juce::String& text);
} // namespace kestruneamp::face
