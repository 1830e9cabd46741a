#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace kestruneamp
{
// The faceplate typeface (Michroma Regular), built from the embedded font on the first call and
// kept until the process exits; every call returns the same typeface. Null when the platform could
// not read the font data: the lettering then falls back to the default bold font (see
// setFaceplateFont). The one-time build is safe against concurrent first calls; callers keep their
// own counted reference while they use it.
juce::Typeface::Ptr loadFaceplateTypeface();

// A typeface read from font data in memory (TrueType, OpenType or WOFF), or null when FreeType
// cannot read the data as a face with glyphs and a character map.
juce::Typeface::Ptr typefaceFromFontData (const void* data, std::size_t size);

// The lettering font at `height` pixels: the given typeface, or the framework's default typeface in
// bold when the typeface is null. Touches no graphics context.
juce::Font setFaceplateFont (const juce::Typeface::Ptr& typeface, float height);
} // namespace kestruneamp
