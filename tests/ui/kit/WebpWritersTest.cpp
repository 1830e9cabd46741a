#include "kit/WebpEncoderInput.h"
#include "kit/WebpWriters.h"

#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
using kestruneamp::face::saveSprite;
using kestruneamp::face::saveStillSizes;
using kestruneamp::face::saveWebp;
using kestruneamp::face::scaleToSize;
using kestruneamp::face::scaleToSizeThroughSteps;
using kestruneamp::face::stillFilesJson;

// A written file as libwebp reads it back: its size, whether it carries alpha, and its pixels as
// straight blue, green, red, alpha.
struct Decoded
{
    bool valid = false;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> bgra;
};

Decoded decode (const juce::File& file)
{
    juce::MemoryBlock bytes;
    Decoded decoded;
    if (! file.loadFileAsData (bytes))
        return decoded;
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures (data, bytes.getSize(), &features) != VP8_STATUS_OK)
        return decoded;
    decoded.hasAlpha = features.has_alpha != 0;
    auto* pixels = WebPDecodeBGRA (data, bytes.getSize(), &decoded.width, &decoded.height);
    if (pixels == nullptr)
        return decoded;
    decoded.bgra.assign (pixels, pixels + 4 * decoded.width * decoded.height);
    WebPFree (pixels);
    decoded.valid = true;
    return decoded;
}

// A smooth picture: colour ramps across and down, and, when asked, an alpha ramp from 64 to 255
// (colours premultiplied, as the framework keeps them).
juce::Image smoothPicture (int width, int height, bool withAlphaRamp = false)
{
    juce::Image picture (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const int red = x * 255 / std::max (1, width - 1);
            const int green = y * 255 / std::max (1, height - 1);
            const int blue = (red + green) / 2;
            const int alpha = withAlphaRamp ? 64 + (x + y) * 191 / std::max (1, width + height - 2) : 255;
            const auto premultiplied = [alpha] (int c) { return static_cast<juce::uint8> ((c * alpha + 127) / 255); };
            *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)) = juce::PixelARGB (static_cast<juce::uint8> (alpha), premultiplied (red), premultiplied (green), premultiplied (blue));
        }
    }
    return picture;
}

void setPixel (juce::Image& picture, int x, int y, juce::PixelARGB pixel)
{
    const juce::Image::BitmapData data (picture, x, y, 1, 1, juce::Image::BitmapData::readWrite);
    *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (0, 0)) = pixel;
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

class WebpWriters : public ::testing::Test
{
protected:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("webp-writers", "");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    void TearDown() override { folder.deleteRecursively(); }

    // A path below a plain file: nothing can be written there.
    juce::File unwritable() const
    {
        const auto blocker = folder.getChildFile ("a-file");
        blocker.replaceWithText ("not a folder");
        return blocker.getChildFile ("below");
    }

    juce::MemoryBlock encoded (const juce::Image& picture, float quality, const juce::String& name = "q.webp") const
    {
        const auto target = folder.getChildFile (name);
        EXPECT_TRUE (saveWebp (target, picture, quality));
        return contentOf (target);
    }
};
} // namespace

TEST_F (WebpWriters, carriesAnAlphaPlaneOnlyWhenSomePixelIsBelowOpaque)
{
    auto picture = smoothPicture (40, 24);
    ASSERT_TRUE (saveWebp (folder.getChildFile ("opaque.webp"), picture));
    EXPECT_FALSE (decode (folder.getChildFile ("opaque.webp")).hasAlpha);

    // A picture whose format has no alpha is opaque too.
    ASSERT_TRUE (saveWebp (folder.getChildFile ("rgb.webp"), picture.convertedToFormat (juce::Image::RGB)));
    EXPECT_FALSE (decode (folder.getChildFile ("rgb.webp")).hasAlpha);

    setPixel (picture, 17, 9, juce::PixelARGB (254, 10, 20, 30));
    ASSERT_TRUE (saveWebp (folder.getChildFile ("one-below.webp"), picture));
    const auto decoded = decode (folder.getChildFile ("one-below.webp"));
    EXPECT_TRUE (decoded.hasAlpha);
    EXPECT_EQ (decoded.bgra[4 * (9 * 40 + 17) + 3], 254) << "the alpha plane is written at full quality";
}

TEST_F (WebpWriters, encodesSidesUpTo16383AndRefusesLargerOnesWithoutTouchingTheOlderFile)
{
    struct Case
    {
        int width, height;
        bool written;
    };
    for (const auto [width, height, written] : { Case { 16383, 1, true }, Case { 16384, 1, false }, Case { 1, 16384, false } })
    {
        SCOPED_TRACE (juce::String (width) + "x" + juce::String (height));
        const auto target = folder.getChildFile ("wide.webp");
        ASSERT_TRUE (target.replaceWithText ("older"));
        EXPECT_EQ (saveWebp (target, smoothPicture (width, height)), written);
        const auto decoded = decode (target);
        EXPECT_EQ (decoded.valid, written);
        if (written)
        {
            EXPECT_EQ (decoded.width, width);
        }
        else
        {
            EXPECT_EQ (target.loadFileAsString(), "older");
        }
    }
}

TEST_F (WebpWriters, aNullPictureOrAnUnwritableTargetGivesFalse)
{
    const auto target = folder.getChildFile ("null.webp");
    EXPECT_FALSE (saveWebp (target, juce::Image()));
    EXPECT_FALSE (target.exists());

    EXPECT_FALSE (saveWebp (unwritable(), smoothPicture (8, 8)));
}

TEST_F (WebpWriters, replacesAnOlderFileAndMakesTheMissingFolders)
{
    const auto target = folder.getChildFile ("deep/er/still.webp");
    ASSERT_TRUE (saveWebp (target, smoothPicture (16, 16)));
    ASSERT_TRUE (saveWebp (target, smoothPicture (32, 8)));
    const auto decoded = decode (target);
    EXPECT_EQ (decoded.width, 32);
    EXPECT_EQ (decoded.height, 8);
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "the temporary file is gone";
}

TEST_F (WebpWriters, clampsTheQualityToZeroToHundred)
{
    const auto picture = smoothPicture (96, 64, true);
    EXPECT_EQ (encoded (picture, 150.0f), encoded (picture, 100.0f));
    EXPECT_EQ (encoded (picture, -5.0f), encoded (picture, 0.0f));
    EXPECT_NE (encoded (picture, 0.0f), encoded (picture, 100.0f));
}

TEST_F (WebpWriters, encodesAtMethodSixAndALowerMethodLastsOnlyItsScope)
{
    const auto picture = smoothPicture (96, 64, true);
    const auto slowest = encoded (picture, 70.0f);
    {
        const kestruneamp::face::ScopedWebpMethod quickest (0);
        EXPECT_NE (encoded (picture, 70.0f), slowest);
    }
    EXPECT_EQ (kestruneamp::face::webpMethod, 6);
    EXPECT_EQ (encoded (picture, 70.0f), slowest);
}

TEST_F (WebpWriters, aSmoothPictureSurvivesQuality70WithinTwoLevelsPerChannel)
{
    // Mean absolute error per channel of the decoded picture against the straight colours that
    // went in; the alpha plane is written losslessly at alpha quality 100.
    for (const bool withAlpha : { false, true })
    {
        SCOPED_TRACE (withAlpha ? "alpha ramp" : "opaque");
        const auto picture = smoothPicture (320, 180, withAlpha);
        const auto target = folder.getChildFile ("smooth.webp");
        ASSERT_TRUE (saveWebp (target, picture, 70.0f));
        const auto decoded = decode (target);
        ASSERT_TRUE (decoded.valid);
        const auto input = kestruneamp::face::makeWebpEncoderInput (picture);
        ASSERT_EQ (input.withAlpha, withAlpha);
        const int channels = input.bytesPerPixel();

        double error[4] {};
        const auto count = static_cast<std::size_t> (picture.getWidth() * picture.getHeight());
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                error[c] += std::abs (int (decoded.bgra[4 * i + c]) - int (input.bytes[i * channels + c]));
        for (int c = 0; c < 3; ++c)
            EXPECT_LT (error[c] / count, 2.0) << "channel " << c;
        if (withAlpha)
        {
            EXPECT_EQ (error[3], 0.0);
        }
    }
}

TEST (ScaleToSize, halvesTheLargeReductionsBeforeTheLastStep)
{
    struct Case
    {
        int fromWidth, fromHeight, toWidth, toHeight;
        std::vector<juce::Rectangle<int>> steps;
    };
    const Case cases[] {
        { 3344, 1882, 836, 470, { { 1672, 941 }, { 836, 470 } } },
        { 3344, 1882, 1000, 500, { { 1672, 941 }, { 1000, 500 } } },
        { 3, 3, 1, 1, { { 1, 1 } } },
        { 3, 3, 0, -2, { { 1, 1 } } },
        { 40, 30, 100, 90, { { 100, 90 } } },
        { 40, 30, 40, 30, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fromWidth) + "x" + juce::String (c.fromHeight) + " to " + juce::String (c.toWidth) + "x" + juce::String (c.toHeight));
        std::vector<juce::Rectangle<int>> steps;
        const auto countingStep = [&steps] (const juce::Image&, int width, int height) {
            steps.emplace_back (width, height);
            return juce::Image (juce::Image::ARGB, width, height, false);
        };
        const auto scaled = scaleToSizeThroughSteps (juce::Image (juce::Image::ARGB, c.fromWidth, c.fromHeight, true), c.toWidth, c.toHeight, countingStep);
        EXPECT_EQ (steps, c.steps);
        EXPECT_EQ (scaled.getBounds(), c.steps.empty() ? juce::Rectangle<int> (c.fromWidth, c.fromHeight) : c.steps.back());
    }
}

TEST (ScaleToSize, givesExactlyTheAskedSizeAndKeepsANullPictureNull)
{
    EXPECT_EQ (scaleToSize (smoothPicture (333, 187), 83, 46).getBounds(), juce::Rectangle<int> (83, 46));
    EXPECT_EQ (scaleToSize (smoothPicture (5, 4), 9, 0).getBounds(), juce::Rectangle<int> (9, 1));
    EXPECT_FALSE (scaleToSize (juce::Image(), 10, 10).isValid());
    int steps = 0;
    EXPECT_FALSE (scaleToSizeThroughSteps (juce::Image(), 10, 10, [&steps] (const juce::Image& p, int, int) { ++steps; return p; }).isValid());
    EXPECT_EQ (steps, 0);
}

TEST_F (WebpWriters, writesAStillInThreeSizesAndReturnsItsNote)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> sizes[3];
    };
    for (const auto& [width, height, sizes] : { Case { 3344, 1882, { { 3344, 1882 }, { 1672, 941 }, { 836, 470 } } },
                                                Case { 3, 3, { { 3, 3 }, { 1, 1 }, { 1, 1 } } } })
    {
        SCOPED_TRACE (juce::String (width) + "x" + juce::String (height));
        const auto note = saveStillSizes (folder, "stills/poster", smoothPicture (width, height), "poster", 80.0f);
        ASSERT_TRUE (note.isObject());
        const auto& members = note.getDynamicObject()->getProperties();
        ASSERT_EQ (members.size(), 3);
        const char* keys[] { "poster", "poster1x", "posterHalf" };
        const char* files[] { "stills/poster.webp", "stills/poster@1x.webp", "stills/poster@half.webp" };
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (members.getName (i).toString(), keys[i]);
            EXPECT_EQ (members.getValueAt (i).toString(), files[i]);
            const auto decoded = decode (folder.getChildFile (files[i]));
            EXPECT_EQ (juce::Rectangle<int> (decoded.width, decoded.height), sizes[i]) << files[i];
        }
    }
}

TEST_F (WebpWriters, aStillTakesQuality70ForTheFullAndHalfSizesAndTheGivenOneForTheQuarter)
{
    const auto picture = smoothPicture (160, 96, true);
    saveStillSizes (folder, "cabin", picture, "cabin", 20.0f);
    EXPECT_EQ (contentOf (folder.getChildFile ("cabin.webp")), encoded (picture, 70.0f));
    EXPECT_EQ (contentOf (folder.getChildFile ("cabin@1x.webp")), encoded (scaleToSize (picture, 80, 48), 70.0f));
    EXPECT_EQ (contentOf (folder.getChildFile ("cabin@half.webp")), encoded (scaleToSize (picture, 40, 24), 20.0f));
    EXPECT_NE (contentOf (folder.getChildFile ("cabin@half.webp")), encoded (scaleToSize (picture, 40, 24), 70.0f));
}

TEST_F (WebpWriters, aNullStillWritesNothingAndAnUnwritableFolderStillGetsTheFullNote)
{
    EXPECT_TRUE (saveStillSizes (folder, "poster", juce::Image(), "poster", 70.0f).isVoid());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    const auto note = saveStillSizes (unwritable(), "poster", smoothPicture (8, 8), "poster", 70.0f);
    EXPECT_EQ (juce::JSON::toString (note, true), juce::JSON::toString (stillFilesJson ("poster", "poster"), true));
    EXPECT_EQ (note["posterHalf"].toString(), "poster@half.webp");
}

TEST_F (WebpWriters, aSpriteGoesIntoTheSpritesFolderAndNamesItsPath)
{
    const auto path = saveSprite (folder, "knob-3", smoothPicture (12, 12, true));
    EXPECT_TRUE (path.isString());
    EXPECT_EQ (path.toString(), "sprites/knob-3.webp");
    EXPECT_TRUE (decode (folder.getChildFile ("sprites/knob-3.webp")).valid);

    EXPECT_TRUE (saveSprite (unwritable(), "knob-3", smoothPicture (12, 12)).isVoid());
    EXPECT_TRUE (saveSprite (folder, "empty", juce::Image()).isVoid());
}
