#include "face/Picture.h"

#include "ComponentImage.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
const juce::Colour pictureColour { 0xFFC03020u };
const juce::Colour legendColour { 0xFF20C030u };
const juce::Colour overColour { 0xFF2030C0u };

// A picture that counts its hooks' calls: it fills a block at (100, 100, 200, 100) in design units,
// its legends a block at (400, 100, 100, 100), and over it a block at (700, 100, 100, 100).
struct CountingPicture : face::Picture
{
    CountingPicture() { setSize (designWidth, designHeight); }

    void paintPicture (juce::Graphics& g, float scale) override
    {
        ++pictures;
        liveWhilePicturing = paintingLive;
        lastScale = scale;
        g.setColour (pictureColour);
        g.fillRect (100, 100, 200, 100);
    }
    void paintLegends (juce::Graphics& g, float) override
    {
        ++legends;
        liveWhileLettering = paintingLive;
        g.setColour (legendColour);
        g.fillRect (400, 100, 100, 100);
    }
    void paintOver (juce::Graphics& g) override
    {
        ++overs;
        g.setColour (overColour);
        g.fillRect (700, 100, 100, 100);
    }
    int paintStamp() const override { return changingStamp ? ++stampCalls : stamp; }

    // One paint into an image of the face at the scale.
    juce::Image paintAt (float scale) { return kestrune::testing::paintComponent (*this, scale); }

    int pictures = 0, legends = 0, overs = 0;
    bool liveWhilePicturing = false, liveWhileLettering = true;
    float lastScale = 0.0f;
    int stamp = 0;
    bool changingStamp = false;
    mutable int stampCalls = 0;
};
} // namespace

TEST (Picture, theCacheIsRebuiltOnlyForAScaleMoveAboveAThousandthAStampChangeOrADrop)
{
    CountingPicture picture;
    struct Step
    {
        float scale;
        int stamp;
        bool drop;
        int pictures; // paintPicture calls after the paint
    };
    const Step steps[] {
        { 1.0f, 0, false, 1 },
        { 1.0f, 0, false, 1 },
        { 1.0009f, 0, false, 1 },
        { 1.0011f, 0, false, 2 },
        { 0.5f, 0, false, 3 },
        { 0.5f, 7, false, 4 },
        { 0.5f, 7, false, 4 },
        { 0.5f, 7, true, 5 },
        { 1.5f, 7, false, 6 },
    };
    int paints = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << "scale " << step.scale << ", stamp " << step.stamp);
        picture.stamp = step.stamp;
        if (step.drop)
            picture.cache = {};
        picture.paintAt (step.scale);
        ++paints;
        EXPECT_EQ (picture.pictures, step.pictures);
        EXPECT_EQ (picture.legends, step.pictures);
        EXPECT_EQ (picture.overs, paints);
        EXPECT_EQ (picture.cacheStamp, step.stamp);
    }
    // The cache of the last rebuild: 1672 × 1.5 by 941 × 1.5 (1411.5) rounded.
    EXPECT_EQ (picture.cache.getBounds(), juce::Rectangle<int> (0, 0, 2508, 1412));
    EXPECT_FLOAT_EQ (picture.cacheScale, 1.5f);
    EXPECT_FLOAT_EQ (picture.lastScale, 1.5f);
    EXPECT_TRUE (picture.liveWhilePicturing);
    EXPECT_FALSE (picture.liveWhileLettering);
    EXPECT_FALSE (picture.paintingLive);
}

TEST (Picture, aStampThatChangesOnEveryCallRebuildsEveryPaint)
{
    CountingPicture picture;
    picture.changingStamp = true;
    for (int i = 1; i <= 4; ++i)
    {
        picture.paintAt (1.0f);
        EXPECT_EQ (picture.pictures, i);
    }
}

TEST (Picture, aPaintShowsTheCachedPictureAndLegendsUnderWhatIsDrawnOver)
{
    CountingPicture picture;
    const auto image = picture.paintAt (0.5f);
    EXPECT_EQ (image.getPixelAt (100, 70), pictureColour);
    EXPECT_EQ (image.getPixelAt (225, 75), legendColour);
    EXPECT_EQ (image.getPixelAt (375, 75), overColour);
    EXPECT_EQ (image.getPixelAt (600, 300).getAlpha(), 0);
}

TEST (Picture, theSnapshotIsThePictureAloneAtTwiceTheDesignSize)
{
    CountingPicture picture;
    picture.paintAt (1.0f);
    const auto cache = picture.cache;

    const auto still = picture.snapshot();
    EXPECT_EQ (still.getBounds(), juce::Rectangle<int> (0, 0, 3344, 1882));
    EXPECT_EQ (still.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (still.getPixelAt (202, 202), pictureColour);
    EXPECT_EQ (still.getPixelAt (597, 398), pictureColour);
    EXPECT_EQ (still.getPixelAt (601, 250).getAlpha(), 0);
    EXPECT_EQ (still.getPixelAt (900, 300).getAlpha(), 0);  // no legends
    EXPECT_EQ (still.getPixelAt (1500, 300).getAlpha(), 0); // nothing drawn over
    EXPECT_FLOAT_EQ (picture.lastScale, 2.0f);
    EXPECT_FALSE (picture.liveWhilePicturing);
    EXPECT_EQ (picture.legends, 1);
    EXPECT_EQ (picture.overs, 1);
    EXPECT_EQ (picture.cache, cache);
    EXPECT_FLOAT_EQ (picture.cacheScale, 1.0f);
}
