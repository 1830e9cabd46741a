#include "editions/b/Cabin.h"

#include "editions/b/Glyphs.h"
#include "editions/b/QuorFace.h"

#include "GoldenImage.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using namespace kestruneamp::quor;
using kestrune::testing::matchesGoldenImage;

namespace
{
const juce::File cabinGolden { KESTRUNE_GOLDEN_DIR };

// A dashboard of one colour, half the design size, with its upper half see-through glass.
juce::Image dashboardPicture()
{
    juce::Image picture (juce::Image::ARGB, 836, 470, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    g.setColour (juce::Colour (0xFF336699u));
    g.fillRect (0, 235, 836, 235);
    return picture;
}

// The cabin painted as its cache is (paintingLive set) or as a snapshot, at scale 1.
juce::Image painted (Cabin& cabin, bool live)
{
    juce::Image image (juce::Image::ARGB, face::Picture::designWidth, face::Picture::designHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    cabin.paintingLive = live;
    cabin.paintPicture (g, 1.0f);
    cabin.paintingLive = false;
    return image;
}
} // namespace

TEST (QuorCabin, theStampFollowsTheGlowIn64thsAndTheLiveGlass)
{
    const juce::Image none;
    Cabin cabin { none };
    bool live = false;
    struct Case
    {
        float glow;
        int dark, lit;
    } const cases[] = { { 0.0f, 0, 1 }, { 0.5f, 64, 65 }, { 0.51f, 66, 67 }, { 1.0f, 128, 129 }, { 2.0f, 256, 257 }, { 1.0f / 128.0f, 0, 1 }, { 3.0f / 128.0f, 4, 5 } };
    for (const auto& c : cases)
    {
        cabin.glow = c.glow;
        cabin.glassLive = nullptr;
        EXPECT_EQ (cabin.paintStamp(), c.dark) << c.glow;
        cabin.glassLive = [&] { return live; };
        live = false;
        EXPECT_EQ (cabin.paintStamp(), c.dark) << c.glow;
        live = true;
        EXPECT_EQ (cabin.paintStamp(), c.lit) << c.glow;
    }
    EXPECT_EQ (cabin.historyArea(), juce::Rectangle<int> (1182, 693, 459, 52));
}

TEST (QuorCabin, theInkWarmsWithTheGlowWithinItsRange)
{
    const juce::Image none;
    Cabin cabin { none };
    for (const auto& [glow, ink] : { std::pair { 0.0f, 0xFFD6DAD2u }, std::pair { -1.0f, 0xFFD6DAD2u }, std::pair { 1.0f, 0xFFF6F1E2u },
                                     std::pair { 4.0f, 0xFFF6F1E2u } })
    {
        cabin.glow = glow;
        EXPECT_EQ (cabin.inkColour(), juce::Colour (ink)) << glow;
    }
}

TEST (QuorCabin, theDashboardLeavesTheCacheWhileTheWorldDrawsItButNeverTheSnapshot)
{
    const auto dashboard = dashboardPicture();
    Cabin cabin { dashboard };
    bool live = true;
    cabin.glassLive = [&] { return live; };
    const juce::Point<int> onDashboard { 600, 600 }, onPlate { 92, 907 }, onLetter { 1580, 906 };

    const auto cached = painted (cabin, true);
    EXPECT_EQ (cached.getPixelAt (onDashboard.x, onDashboard.y).getAlpha(), 0);
    EXPECT_EQ (cached.getPixelAt (onPlate.x - 30, onPlate.y), juce::Colour (0xFF2A2C2Eu)); // the GATE plate's body
    EXPECT_GT (cached.getPixelAt (onLetter.x, onLetter.y).getAlpha(), 0);                  // LIMITER

    const auto snapshot = painted (cabin, false);
    EXPECT_EQ (snapshot.getPixelAt (onDashboard.x, onDashboard.y), juce::Colour (0xFF336699u));
    EXPECT_EQ (snapshot.getPixelAt (600, 200).getAlpha(), 0); // the dashboard's own glass

    live = false;
    EXPECT_EQ (painted (cabin, true).getPixelAt (onDashboard.x, onDashboard.y), juce::Colour (0xFF336699u));

    // The picture base's snapshot, twice the design size, carries the dashboard while live.
    live = true;
    const auto still = cabin.snapshot();
    ASSERT_EQ (still.getBounds(), juce::Rectangle<int> (0, 0, 3344, 1882));
    EXPECT_EQ (still.getPixelAt (1200, 1200), juce::Colour (0xFF336699u));
}

TEST (QuorCabin, thePanelMatchesItsGoldenImagesUnlitHalfLitAndLit)
{
    const juce::Image none;
    Cabin cabin { none };
    for (const auto& [glow, name] : { std::pair { 0.0f, "panel-glow-0.png" }, std::pair { 0.5f, "panel-glow-50.png" }, std::pair { 1.0f, "panel-glow-100.png" } })
    {
        cabin.glow = glow;
        juce::Image panel (juce::Image::ARGB, juce::roundToInt (panelArea.getWidth()), juce::roundToInt (panelArea.getHeight()), true,
                           juce::SoftwareImageType());
        {
            juce::Graphics g (panel);
            g.fillAll (juce::Colour (0xFF2C2E30u));
            g.addTransform (juce::AffineTransform::translation (-panelArea.getX(), -panelArea.getY()));
            cabin.paintPicture (g, 1.0f);
        }
        EXPECT_TRUE (matchesGoldenImage (panel, cabinGolden.getChildFile (name))) << name;
    }
}

TEST (QuorCabin, theSlowAndFastLabelsStandAtTheLeversStops)
{
    const auto& labels = panelLabels();
    ASSERT_EQ (labels.size(), 14u);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (labels[static_cast<size_t> (i)].kind, i); // rows in the order of the kinds
    EXPECT_EQ (labels[12].at, juce::Point<float> (268.0f, 852.0f));
    EXPECT_EQ (labels[13].at, juce::Point<float> (268.0f, 886.0f));
    for (const auto& label : labels)
        EXPECT_TRUE (panelArea.contains (glyphs::glyphBounds (label.kind, label.at, label.size))) << label.word;
}
