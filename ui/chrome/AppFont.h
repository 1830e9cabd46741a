#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kestruneamp
{
// The chrome typeface (Barlow SemiBold), built from the embedded base64 chunks on the first call
// and kept until the process exits; every call returns the same typeface, or null when the chunks
// do not decode to a font. Safe against concurrent first calls.
juce::Typeface::Ptr loadEmbeddedTypeface();

// A typeface from font data given as chunks of standard base64 text joined in order; null when
// the text does not decode or the bytes are no font.
juce::Typeface::Ptr typefaceFromBase64Chunks (const std::vector<const char*>& chunks);

// A font of the shared app typeface (the faceplate typeface, built once) at `height` pixels, plain;
// the default typeface in bold when that typeface is missing (the rule of setFaceplateFont).
// Message thread.
juce::Font appFont (float height);
} // namespace kestruneamp

namespace wendmark::appkit
{
// The width of a text set in one line with the font, trailing white space included; 0 for "".
float textWidth (const juce::Font& font, const juce::String& text);
} // namespace wendmark::appkit
