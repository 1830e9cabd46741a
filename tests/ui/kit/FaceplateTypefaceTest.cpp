#include "kit/FaceplateTypeface.h"

#include "FaceplateFontData.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace kestruneamp;

namespace
{
juce::MemoryBlock embeddedFont()
{
    return { FaceplateFontData::michromalatin400normal_woff, static_cast<size_t> (FaceplateFontData::michromalatin400normal_woffSize) };
}
} // namespace

TEST (FaceplateTypeface, isTheEmbeddedMichromaBuiltOncePerProcess)
{
    std::vector<juce::Typeface::Ptr> seen (4);
    std::vector<std::thread> threads;
    for (auto& typeface : seen)
        threads.emplace_back ([&typeface] { typeface = loadFaceplateTypeface(); });
    for (auto& thread : threads)
        thread.join();

    ASSERT_NE (seen[0], nullptr);
    for (const auto& typeface : seen)
        EXPECT_EQ (typeface, seen[0]);
    EXPECT_EQ (loadFaceplateTypeface(), seen[0]);
    EXPECT_EQ (seen[0]->getName(), "Michroma");
    EXPECT_EQ (seen[0]->getStyle(), "Regular");
}

TEST (FaceplateTypeface, theFontHasTheTypefaceAtTheAskedHeight)
{
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 13.0f);
    EXPECT_EQ (font.getTypefacePtr(), loadFaceplateTypeface());
    EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
    EXPECT_FALSE (font.isBold());
}

TEST (FaceplateTypeface, dataThatCannotBeReadGivesNoTypefaceAndTheDefaultBoldFont)
{
    auto truncated = embeddedFont();
    truncated.setSize (truncated.getSize() / 3);
    auto badSignature = embeddedFont();
    badSignature[0] = 'X';
    juce::MemoryBlock noise (4096);
    juce::Random random (7);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    for (const auto* block : { &truncated, &badSignature, &noise })
        EXPECT_EQ (typefaceFromFontData (block->getData(), block->getSize()), nullptr);
    EXPECT_EQ (typefaceFromFontData (nullptr, 0), nullptr);

    const auto fallback = setFaceplateFont (nullptr, 11.0f);
    const juce::Font defaultBold (11.0f, juce::Font::bold);
    EXPECT_TRUE (fallback.isBold());
    EXPECT_FLOAT_EQ (fallback.getHeight(), 11.0f);
    EXPECT_EQ (fallback.getTypefaceName(), defaultBold.getTypefaceName());
    EXPECT_EQ (fallback, defaultBold);
}
