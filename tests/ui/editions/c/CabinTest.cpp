#include "editions/c/Cabin.h"

#include "ComponentImage.h"
#include "GoldenImage.h"
#include "PlacementPattern.h"
#include "ScopedVariable.h"
#include "editions/c/Artwork.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::matchesGoldenImage;

namespace
{
// The build's generated art.
const juce::File shippedArt = juce::File (KESTRUNE_EDITION_ART).getChildFile ("MarluneBass");

// The picture with the art of the folder (loaded once per process) and two knob names.
struct CabinRig
{
    explicit CabinRig (const juce::File& artFolder = shippedArt) : art ("FATHOMEL_ART_DIR", artFolder.getFullPathName().toStdString())
    {
        fathomel::artwork();
        cabin.setBounds (0, 0, face::Picture::designWidth, face::Picture::designHeight);
        cabin.markings.knobs.push_back ({ { 661.0f, 812.8f, 66.0f, 66.0f }, { 653.0f, 764.0f, 82.0f, 28.0f }, "BASS" });
        cabin.markings.knobs.push_back ({ { 841.0f, 812.8f, 66.0f, 66.0f }, { 833.0f, 764.0f, 82.0f, 28.0f }, "TREBLE" });
    }

    // The on-screen picture at the scale, as the console shows it (cache built when needed).
    juce::Image shown (float scale = 1.0f) { return kestrune::testing::paintComponent (cabin, scale); }

    kestrune::testing::ScopedVariable art;
    fathomel::Cabin cabin;
    bool scene = false, fixed = false;
};

// The most opaque pixel of an area.
int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max (best, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
    return best;
}

const juce::Rectangle<int> blendWord { 530, 766, 68, 24 };
const juce::Point<int> panelPoint { 20, 930 }; // the dashboard's panel, with nothing over it
} // namespace

TEST (FathomelCabin, rebuildsItsCacheOnEveryChangeOfSceneOrFixedBlend)
{
    CabinRig rig;
    rig.cabin.sceneShows = [&rig] { return rig.scene; };
    rig.cabin.blendFixed = [&rig] { return rig.fixed; };
    int rebuilds = 0;
    juce::Image last;
    const auto paintAndCount = [&] {
        rig.shown (0.25f);
        if (rig.cabin.cache != last)
            ++rebuilds;
        last = rig.cabin.cache;
    };
    paintAndCount();
    paintAndCount(); // the same key: the cache stays
    rig.scene = true;
    paintAndCount();
    rig.fixed = true;
    paintAndCount();
    rig.scene = false;
    paintAndCount();
    EXPECT_EQ (rebuilds, 4);
    EXPECT_EQ (rig.cabin.cacheStamp, 2);
}

TEST (FathomelCabin, leavesTheDashboardOutWhileTheSceneShowsButNotInSnapshots)
{
    CabinRig rig;
    ASSERT_TRUE (fathomel::artwork().dashboard.isValid());
    EXPECT_EQ (rig.shown().getPixelAt (panelPoint.x, panelPoint.y).getAlpha(), 255); // unset queries count as false

    bool scene = true;
    rig.cabin.sceneShows = [&scene] { return scene; };
    const auto live = rig.shown();
    EXPECT_EQ (live.getPixelAt (panelPoint.x, panelPoint.y).getAlpha(), 0);
    EXPECT_GT (maxAlpha (live, blendWord), 200);

    const auto still = rig.cabin.snapshot();
    EXPECT_EQ (still.getPixelAt (2 * panelPoint.x, 2 * panelPoint.y).getAlpha(), 255);
    // No BLEND in the snapshot: over the dashboard alone, where the live picture letters it.
    scene = false;
    const auto liveWithDashboard = rig.shown (2.0f);
    EXPECT_GT (kestrune::testing::differingPixels (liveWithDashboard.getClippedImage (blendWord * 2), still.getClippedImage (blendWord * 2), 24), 50);
}

TEST (FathomelCabin, dimsBlendWhileTheChannelFixesIt)
{
    CabinRig rig;
    bool fixed = true;
    rig.cabin.sceneShows = [] { return true; }; // no dashboard under the words
    rig.cabin.blendFixed = [&fixed] { return fixed; };
    // The word at alpha 0x59 over its shadow, whose alpha 0xAA is scaled by the word's.
    const double word = 0x59 / 255.0, shadow = 0xAA / 255.0 * word;
    EXPECT_NEAR (maxAlpha (rig.shown(), blendWord), 255.0 * (word + (1.0 - word) * shadow), 3.0);
    fixed = false;
    EXPECT_EQ (maxAlpha (rig.shown(), blendWord), 255);
}

// Over the placement pattern, so that the lettering's place against the face's places shows.
TEST (FathomelCabin, matchesItsGoldenImages)
{
    const kestrune::testing::ScopedArtFolder pattern ("FATHOMEL_ART_DIR", kestrune::testing::marlunePattern());
    CabinRig rig (pattern.folder);
    ASSERT_EQ (fathomel::artwork().dashboard.getPixelAt (0, 0).getAlpha(), 0) << "the art was loaded from another folder first";
    EXPECT_TRUE (matchesGoldenImage (rig.shown (0.5f), juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("cabin-836x470.png")));
    rig.cabin.sceneShows = [] { return true; };
    rig.cabin.blendFixed = [] { return true; };
    EXPECT_TRUE (matchesGoldenImage (rig.shown (0.5f), juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("cabin-scene-fixed-836x470.png")));
}
