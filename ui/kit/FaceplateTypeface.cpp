#include "FaceplateTypeface.h"

#include "FaceplateFontData.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace kestruneamp
{
namespace
{
// Whether FreeType reads the data as a face with glyphs and a character map. The framework builds
// its typeface from memory without checking that the face opened, and then reads the face's
// character maps, so data it cannot read must never reach it.
bool freeTypeReads (const void* data, std::size_t size)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    auto readable = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), static_cast<FT_Long> (size), 0, &face) == 0;
    if (readable)
    {
        readable = face->num_glyphs > 0 && face->num_charmaps > 0;
        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return readable;
}
} // namespace

juce::Typeface::Ptr typefaceFromFontData (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0 || ! freeTypeReads (data, size))
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data, size);
}

juce::Typeface::Ptr loadFaceplateTypeface()
{
    static const juce::Typeface::Ptr typeface = typefaceFromFontData (FaceplateFontData::michromalatin400normal_woff,
                                                                      FaceplateFontData::michromalatin400normal_woffSize);
    return typeface;
}

juce::Font setFaceplateFont (const juce::Typeface::Ptr& typeface, float height)
{
    if (typeface == nullptr)
        return juce::Font (height, juce::Font::bold);

    juce::Font font (typeface);
    font.setHeight (height);
    return font;
}
} // namespace kestruneamp
