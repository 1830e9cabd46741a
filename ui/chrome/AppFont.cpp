#include "AppFont.h"

#include "ChromeFontChunks.h"
#include "kit/FaceplateTypeface.h"

namespace kestruneamp
{
juce::Typeface::Ptr typefaceFromBase64Chunks (const std::vector<const char*>& chunks)
{
    juce::String text;
    for (const auto* chunk : chunks)
        if (chunk != nullptr)
            text << chunk;

    juce::MemoryOutputStream bytes;
    if (text.isEmpty() || ! juce::Base64::convertFromBase64 (bytes, text))
        return nullptr;

    return typefaceFromFontData (bytes.getData(), bytes.getDataSize());
}

juce::Typeface::Ptr loadEmbeddedTypeface()
{
    static const juce::Typeface::Ptr typeface =
        typefaceFromBase64Chunks ({ chromeFontChunks, chromeFontChunks + chromeFontChunkCount });
    return typeface;
}

juce::Font appFont (float height)
{
    return setFaceplateFont (loadFaceplateTypeface(), height);
}
} // namespace kestruneamp

namespace wendmark::appkit
{
float textWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0.0f;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace wendmark::appkit
