#include "faceplate/DevicePicture.h"
#include "faceplate/DeviceScope.h"

#include "ComponentImage.h"
#include "GoldenImage.h"
#include "chain/AmpScopeFeed.h"
#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kestruneamp;
using kestrune::testing::paintComponent;

namespace
{
// A DEVICE (or PHOTO) scope with a plate of the given circuit.
struct PlateFixture
{
    std::unique_ptr<AmpScopeFeed> feed = std::make_unique<AmpScopeFeed>();
    std::unique_ptr<DeviceScope> scope;

    PlateFixture (int mode, int w, int h, std::vector<CircuitPart> circuit = { { tubeKind, 2 }, { transformerKind, 1 } })
    {
        scope = std::make_unique<DeviceScope> (*feed, [] (double) { return 0.0; });
        scope->mode = mode;
        scope->setSize (w, h);
        scope->circuit = std::move (circuit);
        const auto dot = juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
        scope->headingLines = { "BLUE SLATE 300", "NORTHWIND", "TUBE:2" + dot + "TRANSFORMER", "5 CAPTURES ON THE DIAL" };
        scope->factLines = { "1974" + dot + "SN 0412", "DESIGNED IN OHIO", "CAPTURED BY THE WORKSHOP" };
    }
};

// A photo of the size: a gradient from violet to orange with a dark frame.
juce::Image testPhoto (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9778ff), 0.0f, 0.0f, juce::Colour (0xffff8a3d),
                                             static_cast<float> (w), static_cast<float> (h), false));
    g.fillAll();
    g.setColour (juce::Colour (0xff121218));
    g.drawRect (0, 0, w, h, std::max (1, w / 20));
    return image;
}

juce::File plateGolden (const char* name) { return juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (name); }
} // namespace

TEST (DevicePicture, everySymbolReadsAsOneOutlinePerDrawingInsideItsDesignBox)
{
    const auto& symbols = circuitSymbols();
    const char* names[] = { "tube", "bjt", "fet", "dsp", "diode", "ic", "transformer", "tape" };
    for (std::size_t i = 0; i < symbols.size(); ++i)
    {
        EXPECT_STREQ (symbols[i].name, names[i]);
        EXPECT_EQ (circuitSymbolOf (static_cast<int> (i) + 1), &symbols[i]);
        for (const auto& outline : symbols[i].outlines)
        {
            ASSERT_FALSE (outline.isEmpty()) << names[i];
            EXPECT_TRUE (juce::Rectangle<float> (-5.0f, -5.0f, 110.0f, 110.0f).contains (outline.getBounds())) << names[i];
        }
    }
    EXPECT_EQ (circuitSymbolOf (0), nullptr);
    EXPECT_EQ (circuitSymbolOf (9), nullptr);
}

TEST (DevicePicture, drawsTheSymbolsLikeTheirGoldenImage)
{
    juce::Image image (juce::Image::ARGB, 8 * 90, 90, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff050509));
        for (std::size_t i = 0; i < circuitSymbols().size(); ++i)
        {
            const auto& symbol = circuitSymbols()[i];
            drawCircuitSymbol (g, symbol.name, symbol.colour, { 90.0f * static_cast<float> (i) + 5.0f, 5.0f, 80.0f, 80.0f });
        }
        drawCircuitSymbol (g, "valve", juce::Colours::white, { 0.0f, 0.0f, 90.0f, 90.0f }); // not in the table
    }
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, plateGolden ("circuit-symbols.png")));
}

TEST (DevicePicture, drawsEachPartCountTimesAndTwelveAtMost)
{
    struct Case
    {
        std::vector<CircuitPart> circuit;
        int symbols;
    };
    for (const auto& c : { Case { { { tubeKind, 3 } }, 3 },
                           Case { { { tubeKind, 5 }, { noCircuitKind, 4 }, { bjtKind, 5 }, { diodeKind, 4 } }, 12 },
                           Case { {}, 0 } })
    {
        PlateFixture f (DeviceScope::device, 480, 270, c.circuit);
        EXPECT_EQ (f.scope->symbolCount(), c.symbols);
        paintComponent (*f.scope);
        ASSERT_EQ (f.scope->drawnSymbols(), c.symbols);
        for (int i = 1; i < c.symbols; ++i)
        {
            EXPECT_EQ (f.scope->drawnSymbolSlot (i).getWidth(), f.scope->drawnSymbolSlot (0).getWidth());
            EXPECT_GT (f.scope->drawnSymbolSlot (i).getX(), f.scope->drawnSymbolSlot (i - 1).getX()) << "a row";
        }
    }
}

TEST (DevicePicture, belowTwoHundredPixelsWithoutAPhotoTheDeviceViewIsCompact)
{
    PlateFixture full (DeviceScope::device, 480, 212); // inner 200 high
    EXPECT_TRUE (full.scope->showsPhotoToo (468.0f, 200.0f));
    paintComponent (*full.scope);
    EXPECT_GT (full.scope->drawnSymbolSlot (0).getWidth(), 23.0f);

    PlateFixture compact (DeviceScope::device, 480, 211);
    EXPECT_FALSE (compact.scope->showsPhotoToo (468.0f, 199.0f));
    paintComponent (*compact.scope);
    ASSERT_EQ (compact.scope->drawnSymbols(), 3);
    EXPECT_LE (compact.scope->drawnSymbolSlot (0).getWidth(), 23.0f);
}

TEST (DevicePicture, longLinesShrinkToTheWidthButNotBelowTheirFloors)
{
    const juce::String name = "AN EXCEEDINGLY LONG DEVICE NAME FROM A BOUTIQUE WORKSHOP";
    EXPECT_EQ (DeviceScope::fittedHeight ("SVT", 15.0f, 0.06f, 11.0f, 300.0f), 15.0f);
    EXPECT_EQ (DeviceScope::fittedHeight (name, 15.0f, 0.06f, 11.0f, 80.0f), 11.0f);
    EXPECT_EQ (DeviceScope::fittedHeight (name, 12.0f, 0.04f, 9.0f, 80.0f), 9.0f);
    const float width = trackedTextWidth (name, setFaceplateFont (loadFaceplateTypeface(), 15.0f), 0.06f);
    EXPECT_FLOAT_EQ (DeviceScope::fittedHeight (name, 15.0f, 0.06f, 11.0f, 0.85f * width), 0.85f * 15.0f);
}

TEST (DevicePicture, photosLargerThanTheirPixelsAreRescaledOnceAndSmallerOnesDrawnAsTheyAre)
{
    PlateFixture f (DeviceScope::photo, 160, 120);
    f.scope->photoImage = testPhoto (40, 30);
    EXPECT_FALSE (f.scope->showsPhotoToo (148.0f, 108.0f));
    paintComponent (*f.scope);
    EXPECT_TRUE (f.scope->scaledPhotoBounds().isEmpty()) << "a small photo is not resampled";

    f.scope->photoImage = testPhoto (1600, 1200);
    paintComponent (*f.scope);
    EXPECT_EQ (f.scope->scaledPhotoBounds(), juce::Rectangle<int> (0, 0, 144, 108));
}

TEST (DevicePicture, withRoomBesideThePhotoPhotoShowsWhatDeviceShows)
{
    const auto photo = testPhoto (400, 300);
    PlateFixture device (DeviceScope::device, 900, 270);
    PlateFixture photoView (DeviceScope::photo, 900, 270);
    device.scope->photoImage = photoView.scope->photoImage = photo;
    EXPECT_TRUE (device.scope->showsPhotoToo (888.0f, 258.0f));
    EXPECT_EQ (kestrune::testing::differingPixels (paintComponent (*device.scope), paintComponent (*photoView.scope), 0), 0);
    EXPECT_EQ (device.scope->drawnSymbols(), 3);
    EXPECT_EQ (device.scope->drawnSymbolSlot (1).getX(), device.scope->drawnSymbolSlot (0).getX()) << "a column";
}

TEST (DevicePicture, thePhotoIsReadFromItsPackThroughTheGuardedDecoder)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("DevicePictureRig", "");
    ASSERT_TRUE (folder.createDirectory());
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (testPhoto (8, 6), png);
    ASSERT_TRUE (folder.getChildFile ("front.png").replaceWithData (png.getData(), png.getDataSize()));
    ASSERT_TRUE (folder.getChildFile ("notes.png").replaceWithText ("not a picture"));

    device::DeviceLibrary::Pack pack;
    pack.file = folder;
    pack.rig.picture = " front.png ";
    const auto image = devicePhoto (pack);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 8, 6));
    for (const char* name : { "", "missing.png", "notes.png", "../front.png" })
    {
        pack.rig.picture = name;
        EXPECT_FALSE (devicePhoto (pack).isValid()) << name;
    }
    folder.deleteRecursively();
}

TEST (DevicePicture, paintsEachLayoutLikeItsGoldenImage)
{
    struct View
    {
        int mode, w, h;
        bool photo;
        const char* file;
    };
    for (const auto& v : { View { DeviceScope::device, 480, 270, false, "device-scope-device.png" },
                           View { DeviceScope::device, 480, 150, false, "device-scope-device-compact.png" },
                           View { DeviceScope::photo, 900, 270, true, "device-scope-photo-beside.png" },
                           View { DeviceScope::photo, 480, 420, true, "device-scope-photo-stacked.png" } })
    {
        PlateFixture f (v.mode, v.w, v.h,
                        { { tubeKind, 2 }, { bjtKind, 1 }, { fetKind, 1 }, { dspKind, 1 }, { diodeKind, 2 }, { icKind, 1 }, { transformerKind, 1 }, { tapeKind, 1 } });
        if (v.photo)
            f.scope->photoImage = testPhoto (400, 300);
        EXPECT_TRUE (kestrune::testing::matchesGoldenImage (paintComponent (*f.scope), plateGolden (v.file))) << v.file;
    }
}
