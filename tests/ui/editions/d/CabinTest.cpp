#include "editions/d/Cabin.h"

#include "editions/d/Art.h"
#include "editions/d/CindralFace.h"
#include "face/EditionFaces.h"
#include "chrome/AppFont.h"
#include "face/Lettering.h"

#include "GoldenImage.h"
#include "PlacementPattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>

using namespace kestruneamp;
using namespace kestruneamp::cindral;
using kestrune::testing::ImageTolerance;
using kestrune::testing::matchesGoldenImage;
using kestrune::testing::placementForeign;
using kestrune::testing::placementOutline;
using kestrune::testing::ScopedArtFolder;

namespace
{
const juce::File golden { KESTRUNE_GOLDEN_DIR };

// The face's lower part, where every correction of the art lies.
const juce::Rectangle<int> lowerFace { 0, 530, 1672, 411 };

const auto& outlineOrange = placementOutline;
const auto& foreign = placementForeign;

// The edition's placement pattern, at the face's size or enlarged pixel for pixel.
juce::Image generatedDashboard (int factor)
{
    const auto picture = kestrune::testing::cindralPattern();
    return factor == 1 ? picture : picture.rescaled (picture.getWidth() * factor, picture.getHeight() * factor, juce::Graphics::lowResamplingQuality);
}

// An art folder holding only the dashboard, named by CINDRAL_ART_DIR for the case's life. The art
// record loads once per process: the case checks that it got this folder's dashboard.
struct DashboardFolder : ScopedArtFolder
{
    explicit DashboardFolder (const juce::Image& dashboard) : ScopedArtFolder ("CINDRAL_ART_DIR", dashboard) {}
};

// The picture as the console paints it at one pixel per unit: the cache with the markings' labels.
juce::Image painted (Cabin& cabin)
{
    juce::Image face (juce::Image::ARGB, face::Picture::designWidth, face::Picture::designHeight, true, juce::SoftwareImageType());
    juce::Graphics g (face);
    cabin.paint (g);
    return face;
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// The left and right ends of the columns in the area where some pixel has at least half alpha.
std::optional<juce::Range<int>> inkColumns (const juce::Image& image, juce::Rectangle<int> area)
{
    std::optional<juce::Range<int>> columns;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt (x, y).getAlpha() >= 128)
            {
                columns = columns ? columns->getUnionWith (juce::Range<int> (x, x + 1)) : juce::Range<int> (x, x + 1);
                break;
            }
    return columns;
}

Cabin& labelled (Cabin& cabin)
{
    cabin.setSize (face::Picture::designWidth, face::Picture::designHeight);
    cabin.markings.labels = { { { 1300.0f, 650.0f, 120.0f, 28.0f }, "KEYS" } };
    return cabin;
}
} // namespace

TEST (CindralCabin, theCorrectedDashboardMatchesItsGoldenImage)
{
    const DashboardFolder art { generatedDashboard (1) };
    ASSERT_EQ (artwork().dashboard.getWidth(), 1672);
    Cabin cabin;
    const auto face = painted (labelled (cabin));
    EXPECT_TRUE (matchesGoldenImage (face.getClippedImage (lowerFace), golden.getChildFile ("cabin.png")));

    // Every printed part of another console is covered, and the swapped panels, the enlarged ring
    // and the built slots land on the edition's places.
    int foreignPixels = 0;
    for (int y = 0; y < face.getHeight(); ++y)
        for (int x = 0; x < face.getWidth(); ++x)
            foreignPixels += near (face.getPixelAt (x, y), foreign, 40) ? 1 : 0;
    EXPECT_EQ (foreignPixels, 0);

    const auto undo = face::holeKeyBounds (facePlaces(), 0);
    struct Probe
    {
        juce::Point<int> at;
        juce::Colour colour;
        const char* what;
    } const probes[] = {
        { { undo.getCentreX() - 10, undo.getY() }, outlineOrange, "the undo key's outline, back on the right" },
        { { 366, 791 }, outlineOrange, "the drive's outline inside the enlarged ring" },
        { { 485, 791 }, outlineOrange, "the drive's right outline inside the enlarged ring" },
        { { 538, 741 }, juce::Colour (0xFFD8D2EEu), "the blend slot's lit top end" },
        { { 538, 850 }, outlineOrange, "the blend slot's bottom dot" },
        { { 1262, 742 }, outlineOrange, "the cabinet slot's left end: the vertical slot's bottom" },
        { { 1481, 742 }, juce::Colour (0xFFD8D2EEu), "the cabinet slot's right end: the vertical slot's top" },
        { { 1280, 790 }, juce::Colour (0xFFD8D2EEu), "the short slot's lit top end" },
        { { 1280, 873 }, outlineOrange, "the short slot's bottom dot" },
    };
    for (const auto& probe : probes)
        EXPECT_TRUE (near (face.getPixelAt (probe.at.x, probe.at.y), probe.colour, 40))
            << probe.what << ": " << face.getPixelAt (probe.at.x, probe.at.y).toDisplayString (true);
}

TEST (CindralCabin, artTwiceTheFacesSizeIsCutAtDoubledPixelsIntoTheSameFace)
{
    const DashboardFolder art { generatedDashboard (2) };
    ASSERT_EQ (artwork().dashboard.getWidth(), 3344);
    Cabin cabin;
    // Cuts at whole pixels of the smaller art round half a unit where the larger art's do not: the
    // built slots' rims and ends may move by that much.
    EXPECT_TRUE (matchesGoldenImage (painted (labelled (cabin)).getClippedImage (lowerFace), golden.getChildFile ("cabin.png"),
                                     ImageTolerance { 64, 0.002 }));
}

TEST (CindralCabin, artTooSmallForItsCutsIsStretchedWholeAndTheEmptyCutsAreSkipped)
{
    // Two pixels: every cut rounds to no pixel at all.
    juce::Image tiny (juce::Image::ARGB, 2, 1, true, juce::SoftwareImageType());
    tiny.setPixelAt (0, 0, juce::Colour (0xFF336699u));
    tiny.setPixelAt (1, 0, juce::Colour (0xFF336699u));
    const DashboardFolder art { tiny };
    ASSERT_EQ (artwork().dashboard.getWidth(), 2);
    Cabin cabin;
    const auto face = painted (labelled (cabin));
    for (const juce::Point<int> plain : { juce::Point<int> { 10, 10 }, { 538, 800 }, { 1370, 742 }, { 1660, 930 } })
        EXPECT_TRUE (near (face.getPixelAt (plain.x, plain.y), juce::Colour (0xFF336699u), 2)) << plain.toString();
    EXPECT_FALSE (near (face.getPixelAt (1324, 800), juce::Colour (0xFF336699u), 2)) << "the groove";
}

TEST (CindralCabin, withoutADashboardOnlyTheEmblemTheLetteringAndTheGrooveArePainted)
{
    ASSERT_TRUE (artwork().dashboard.isNull());
    Cabin cabin;
    const auto face = painted (labelled (cabin));

    int emblemPixels = 0;
    for (int y = 555; y < 629; ++y)
        for (int x = 800; x < 874; ++x)
            emblemPixels += face.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (emblemPixels, 500);
    EXPECT_TRUE (inkColumns (face, { 380, 700, 100, 24 })) << "DRIVE";
    EXPECT_TRUE (inkColumns (face, { 1300, 654, 120, 20 })) << "the markings' label";
    // The groove's shade from x 1324.25 and its light from 1325.75: three quarters of a pixel each.
    EXPECT_TRUE (near (face.getPixelAt (1324, 800), juce::Colour (0x69000000u), 1)) << "the groove's shade";
    EXPECT_TRUE (near (face.getPixelAt (1326, 800), juce::Colour (0x14FFFFFFu), 3)) << "the groove's light";
    EXPECT_EQ (face.getPixelAt (1324, 760).getAlpha(), 0) << "above the groove";

    // Where the art would show: the panels, the slots, the plates, the ring and the glass.
    for (const juce::Point<int> bare : { juce::Point<int> { 300, 600 }, { 1400, 600 }, { 662, 640 }, { 538, 800 }, { 1280, 830 }, { 1370, 742 }, { 1415, 802 }, { 1415, 876 }, { 426, 860 }, { 836, 300 }, { 836, 930 } })
        EXPECT_EQ (face.getPixelAt (bare.x, bare.y).getAlpha(), 0) << bare.toString();
}

TEST (CindralCabin, theEffectWordsShareTheSqueezeThatBringsTheWidestToNinetyTwoUnitsAroundTheirCentres)
{
    Cabin cabin;
    const auto face = painted (labelled (cabin));
    const std::array<std::pair<const char*, float>, 3> words { { { "OCTAVE", 975.0f }, { "ENVELOPE", 1073.8f }, { "CHORUS", 1170.0f } } };
    float widest = 0.0f;
    for (const auto& [word, centre] : words)
        widest = std::max (widest, wendmark::appkit::textWidth (face::kernedFont (21.2265625f, 0.02f), word));
    const auto squeeze = std::min (1.0f, 92.0f / widest);
    EXPECT_LT (squeeze, 1.0f) << "ENVELOPE is narrower than 92 units at this font; the squeeze goes untested";
    for (const auto& [word, centre] : words)
    {
        SCOPED_TRACE (word);
        // The word engraved alone, unsqueezed.
        juce::Image alone (juce::Image::ARGB, 360, 32, true, juce::SoftwareImageType());
        {
            juce::Graphics g (alone);
            face::drawEngraved (faceInk(), g, word, juce::Colour (markColour), {}, { 360.0f, 32.0f }, 21.2265625f, 0.02f);
        }
        const auto natural = inkColumns (alone, alone.getBounds());

        const auto painted = inkColumns (face, juce::Rectangle<float> (96.0f, 24.0f).withCentre ({ centre, 712.0f }).toNearestInt());
        ASSERT_TRUE (natural && painted);
        EXPECT_NEAR (static_cast<float> (painted->getLength()), static_cast<float> (natural->getLength()) * squeeze, 2.0f);
        // Squeezing around the box's centre keeps the word's centre: the unsqueezed word's offset
        // from the box's centre, scaled.
        const auto middle = [] (juce::Range<int> r) { return static_cast<float> (r.getStart() + r.getEnd()) / 2.0f; };
        EXPECT_NEAR (middle (*painted), centre + (middle (*natural) - 180.0f) * squeeze, 1.5f);
    }
}
