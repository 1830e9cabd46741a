#include "chrome/AppFont.h"
#include "chrome/ChromeFontChunks.h"
#include "kit/FaceplateTypeface.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

TEST (AppFont, theChromeTypefaceIsBuiltOnceAndIsNotTheFaceplateOne)
{
    EXPECT_GT (chromeFontChunkCount, 1);
    for (int i = 0; i + 1 < chromeFontChunkCount; ++i)
        EXPECT_EQ (std::strlen (chromeFontChunks[i]), 4000u);

    const auto chrome = loadEmbeddedTypeface();
    ASSERT_NE (chrome, nullptr);
    EXPECT_EQ (loadEmbeddedTypeface().get(), chrome.get());
    EXPECT_NE (chrome.get(), loadFaceplateTypeface().get());
    EXPECT_NE (chrome->getName(), loadFaceplateTypeface()->getName());
}

TEST (AppFont, undecodableOrForeignChunksGiveNoTypefaceAndTheDefaultBoldFont)
{
    for (const auto& chunks : std::vector<std::vector<const char*>> { {}, { "not base64 at all!" }, { "AAAA", "AAAA" } })
        EXPECT_EQ (typefaceFromBase64Chunks (chunks), nullptr);

    // appFont's rule without a typeface.
    const auto font = setFaceplateFont (nullptr, 20.0f);
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
}

TEST (AppFont, heightsShareTheFaceplateTypefaceInPlainStyle)
{
    const auto small = appFont (12.0f);
    const auto large = appFont (30.0f);
    EXPECT_FLOAT_EQ (small.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (large.getHeight(), 30.0f);
    EXPECT_FALSE (large.isBold());
    EXPECT_EQ (small.getTypefacePtr().get(), large.getTypefacePtr().get());
    EXPECT_EQ (small.getTypefacePtr().get(), loadFaceplateTypeface().get());
}

TEST (AppFont, textWidthCountsTrailingBlanksAndIsZeroForNothing)
{
    const auto font = appFont (14.0f);
    EXPECT_EQ (wendmark::appkit::textWidth (font, {}), 0.0f);
    EXPECT_GT (wendmark::appkit::textWidth (font, "PRESET  "), wendmark::appkit::textWidth (font, "PRESET"));
    EXPECT_GT (wendmark::appkit::textWidth (font, "PRESET"), wendmark::appkit::textWidth (font, "PRE"));
}
