#include "ComponentImage.h"
#include "GoldenImage.h"
#include "SyntheticInput.h"

#include "chrome/AppFont.h"
#include "chrome/Emblem.h"
#include "chrome/ExternalOpener.h"
#include "chrome/FlatItem.h"
#include "chrome/IconButton.h"
#include "chrome/ProductPage.h"
#include "chrome/TwoLineBrand.h"
#include "kit/FaceplateTypeface.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using wendmark::appkit::IconButton;
using wendmark::appkit::chrome::FlatItem;

namespace
{
juce::File golden (const char* name)
{
    return juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (name);
}

int highestAlpha (const juce::Image& image)
{
    int highest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            highest = std::max (highest, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
    return highest;
}

// Replaces the opener for the scope and records what it was asked to open.
struct OpenedUrls
{
    OpenedUrls()
    {
        previous = setExternalOpener ([this] (const juce::String& url) {
            urls.add (url);
            return true;
        });
    }
    ~OpenedUrls() { setExternalOpener (std::move (previous)); }

    juce::StringArray urls;
    ExternalOpener previous;
};
} // namespace

TEST (FlatItem, letterSpacingMovesEachGlyphByTrackingTimesHeight)
{
    const auto font = loadEmbeddedTypeface() != nullptr ? juce::Font (loadEmbeddedTypeface()).withHeight (12.0f) : juce::Font (12.0f);
    juce::GlyphArrangement plain;
    plain.addLineOfText (font, "PRESET", 0.0f, 0.0f);
    auto tracked = wendmark::appkit::chrome::trackedLine (font, "PRESET", 0.06f);

    ASSERT_EQ (tracked.getNumGlyphs(), plain.getNumGlyphs());
    for (int i = 0; i < plain.getNumGlyphs(); ++i)
        EXPECT_NEAR (tracked.getGlyph (i).getLeft() - plain.getGlyph (i).getLeft(), 0.72f * static_cast<float> (i), 1.0e-4f);
}

TEST (FlatItem, drawsItsTextAtAlpha66WhileAnyParentIsDisabled)
{
    juce::Component parent;
    FlatItem item ("Default");
    item.typeface = loadEmbeddedTypeface();
    item.tracking = 0.06f;
    item.colours.dimText = juce::Colour (0xffa6a2bd);
    parent.addAndMakeVisible (item);
    parent.setSize (120, 30);
    item.setBounds (0, 0, 120, 30);

    EXPECT_GT (highestAlpha (kestrune::testing::paintComponent (item)), 0x66);
    parent.setEnabled (false);
    EXPECT_EQ (highestAlpha (kestrune::testing::paintComponent (item)), 0x66);

    item.setButtonText ({});
    EXPECT_EQ (highestAlpha (kestrune::testing::paintComponent (item)), 0);
}

TEST (IconButton, placesTheGridByMarginAndScale)
{
    const auto bare = IconButton::placement (28.0f, 28.0f, false);
    EXPECT_FLOAT_EQ (bare.margin, 5.6f);
    EXPECT_FLOAT_EQ (bare.scale, 0.7f);
    EXPECT_FLOAT_EQ (bare.origin.x, 5.6f);

    // A wide button centres the grid across; a plate widens the margin.
    const auto wide = IconButton::placement (60.0f, 30.0f, true);
    EXPECT_FLOAT_EQ (wide.margin, 8.4f);
    EXPECT_FLOAT_EQ (wide.scale, (30.0f - 16.8f) / 24.0f);
    EXPECT_FLOAT_EQ (wide.origin.x, (60.0f - 16.8f - 24.0f * wide.scale) / 2.0f + 8.4f);

    const auto none = IconButton::placement (4.0f, 4.0f, true);
    EXPECT_GE (none.scale, 0.0f);
}

TEST (IconButton, theAnticlockwiseArrowIsTheClockwiseOneMirrored)
{
    IconButton undo (2), redo (3);
    for (auto* b : { &undo, &redo })
        b->setSize (28, 28);

    const auto left = kestrune::testing::paintComponent (undo);
    const auto right = kestrune::testing::paintComponent (redo);
    auto mirrored = kestrune::testing::blankImage (28, 28);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x)
            mirrored.setPixelAt (27 - x, y, right.getPixelAt (x, y));

    EXPECT_GT (highestAlpha (left), 0);
    EXPECT_LE (kestrune::testing::differingPixels (left, mirrored, 24), 4);
}

TEST (IconButton, everyIconOnAndOffItsPlateMatchesItsGoldenImage)
{
    juce::Component strip;
    strip.setSize (8 * 28, 2 * 28);
    std::vector<std::unique_ptr<IconButton>> buttons;
    for (int row = 0; row < 2; ++row)
        for (int icon = 0; icon < 8; ++icon)
        {
            auto button = std::make_unique<IconButton> (icon);
            button->colour = juce::Colour (0xffa6a2bd);
            button->plate = row == 1;
            button->setBounds (icon * 28, row * 28, 28, 28);
            strip.addAndMakeVisible (*button);
            buttons.push_back (std::move (button));
        }

    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (strip, 2.0f), golden ("icons.png")));

    // An unknown index draws the tray with the arrow down.
    IconButton unknown (42), down (1);
    unknown.setSize (28, 28);
    down.setSize (28, 28);
    EXPECT_EQ (kestrune::testing::differingPixels (kestrune::testing::paintComponent (unknown),
                                                   kestrune::testing::paintComponent (down), 0),
               0);
}

TEST (Emblem, matchesItsGoldenImageDarkAndLit)
{
    auto image = kestrune::testing::blankImage (200, 100);
    {
        juce::Graphics g (image);
        drawEmblem (g, false, 50.0f, 50.0f, 86.0f);
        drawEmblem (g, true, 150.0f, 50.0f, 86.0f);
    }
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, golden ("emblem.png")));
    EXPECT_EQ (image.getPixelAt (50, 50), juce::Colour (0xffff8a3d));
}

TEST (ProductPage, namesTheChainAndHowTheProductRuns)
{
    auto bass = editions::kestruneBass();
    auto guitar = bass;
    guitar.chainKind = 2;

    EXPECT_EQ (productPageUrl (bass, true),
               "https://vashtrel.com/wendmark/bass-amps/kestrunebass?utm_source=kestrunebass&utm_medium=app");
    EXPECT_EQ (productPageUrl (guitar, false),
               "https://vashtrel.com/wendmark/amps/kestrunebass?utm_source=kestrunebass&utm_medium=plugin");
}

struct PlateFixture : ::testing::Test
{
    PlateFixture()
    {
        plate.title = "KestruneBass";
        plate.url = "https://vashtrel.com/wendmark/bass-amps/kestrunebass";
        plate.typeface = loadFaceplateTypeface();
        plate.bassRing = true;
        plate.setSize (300, 68);
        plate.setSize (plate.preferredWidth(), 68);
    }

    TwoLineBrand plate;
};

TEST_F (PlateFixture, takesTheMouseOnlyInItsLogoAndTextZones)
{
    // L = 1.86 × 68 + 20 = 146.48: the logo zone ends before 138.48, the text zone starts at 140.48.
    const int w = plate.preferredWidth();
    const std::vector<std::pair<juce::Point<int>, bool>> probes {
        { { 0, 0 }, true },
        { { 138, 67 }, true },
        { { 139, 10 }, false },
        { { 140, 10 }, false },
        { { 141, 10 }, true },
        { { w - 1, 33 }, true },
        { { w - 1, 34 }, false },
        { { 200, 60 }, false },
    };
    for (const auto& [at, inside] : probes)
        EXPECT_EQ (plate.hitTest (at.x, at.y), inside) << at.toString();
}

TEST_F (PlateFixture, lightsUnderTheMouseAndOpensTheProductPageOnRelease)
{
    OpenedUrls opened;
    kestrune::testing::hover (plate, { 160.0f, 10.0f });
    EXPECT_TRUE (plate.hover);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (plate), golden ("plate-hovered.png")));

    kestrune::testing::click (plate, { 200.0f, 60.0f });
    EXPECT_TRUE (opened.urls.isEmpty());
    kestrune::testing::click (plate, { 30.0f, 30.0f });
    EXPECT_EQ (opened.urls, juce::StringArray (plate.url));

    kestrune::testing::leave (plate);
    EXPECT_FALSE (plate.hover);
}
