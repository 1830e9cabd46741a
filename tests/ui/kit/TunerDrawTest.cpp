#include "kit/TunerDraw.h"

#include "analysis/TunerReadout.h"

#include "ComponentImage.h"
#include "GoldenImage.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::blankImage;
using kestrune::testing::matchesGoldenImage;

namespace
{
juce::File golden (const char* name)
{
    return juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (name);
}

// E1 A1 D2 G2 B2 E3 in the four states: none, seen, measured near and far.
tunerdraw::StringRows sixStrings()
{
    tunerdraw::StringRows rows;
    rows.count = 6;
    const int notes[] { 28, 33, 38, 43, 47, 52 };
    for (int i = 0; i < 6; ++i)
        rows.rows[static_cast<size_t> (i)].note = notes[i];
    rows.rows[1].state = 1;
    rows.rows[2] = { 38, 2, 1.5f, true, true };
    rows.rows[3] = { 43, 2, -20.0f, false, false };
    rows.rows[4] = { 47, 3, 0.0f, false, true };
    rows.rows[5] = { 52, 3, 0.0f, false, false };
    return rows;
}

juce::Image paintRow (int width)
{
    auto image = blankImage (width, 24);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff111119u));
    tunerdraw::drawStringRow (g, sixStrings(), tunerdraw::stripStyle(), { 0.0f, 0.0f, static_cast<float> (width), 24.0f });
    return image;
}
} // namespace

TEST (TunerDraw, aSixStringRowMatchesItsGoldenImagesWideAndNarrow)
{
    // Narrow cells have no room for "FAR": the far strings show their name in the far colour and a sign.
    EXPECT_TRUE (matchesGoldenImage (paintRow (600), golden ("string-row-wide.png")));
    EXPECT_TRUE (matchesGoldenImage (paintRow (260), golden ("string-row-narrow.png")));
}

TEST (TunerDraw, aRowWithoutStringsDrawsNothing)
{
    auto image = blankImage (100, 20);
    {
        juce::Graphics g (image);
        tunerdraw::drawStringRow (g, {}, tunerdraw::stripStyle(), { 0.0f, 0.0f, 100.0f, 20.0f });
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST (TunerDraw, strobeBandsMatchTheirGoldenImagesWithAndWithoutSignal)
{
    TunerReadout readout;
    readout.bands[0].displayPhase = 0.25;
    readout.bands[0].level = 1.0f;
    readout.bands[1].displayPhase = 0.6;
    readout.bands[1].level = 0.3f;
    readout.bands[1].rate = 5.5; // 11 at twice the speed: half smeared
    readout.bands[2].displayPhase = 0.1;
    readout.bands[2].level = 0.02f; // too quiet to show blocks

    const auto paint = [&] (bool signal) {
        auto image = blankImage (200, 30);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff111119u));
        tunerdraw::drawStrobeBands (g, readout, signal, juce::Colour (0xff5fc97au),
                                    juce::Colour (0xff9778ffu).withAlpha (static_cast<juce::uint8> (0x29)),
                                    juce::Colour (0xffb9a6ffu).withAlpha (static_cast<juce::uint8> (0x80)),
                                    { 0.0f, 0.0f, 200.0f, 30.0f }, 32.0f, 1.5f);
        return image;
    };
    EXPECT_TRUE (matchesGoldenImage (paint (true), golden ("strobe-signal.png")));
    EXPECT_TRUE (matchesGoldenImage (paint (false), golden ("strobe-quiet.png")));
}

TEST (TunerDraw, noteNamesWrapNegativeNotes)
{
    EXPECT_EQ (tunerdraw::noteName (23), "B");
    EXPECT_EQ (tunerdraw::noteName (11), "B");
    EXPECT_EQ (tunerdraw::noteName (-1), "B");
    EXPECT_EQ (tunerdraw::noteName (60), "C");
}
