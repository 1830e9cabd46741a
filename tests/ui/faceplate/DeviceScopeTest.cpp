#include "faceplate/DeviceScope.h"

#include "ComponentImage.h"
#include "GoldenImage.h"
#include "chain/AmpScopeFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using namespace kestruneamp;
using kestrune::testing::paintComponent;

namespace
{
struct ScopeFixture
{
    std::unique_ptr<AmpScopeFeed> feed = std::make_unique<AmpScopeFeed>();
    std::unique_ptr<DeviceScope> scope;

    explicit ScopeFixture (int mode, int w = 480, int h = 270)
    {
        feed->prepare (48000.0);
        scope = std::make_unique<DeviceScope> (*feed, [] (double) { return 0.0; });
        scope->mode = mode;
        scope->setSize (w, h);
    }

    // A 110 Hz tone in, the amp's output a softly clipped copy of it.
    void play (int samples, float level = 0.4f, float outGain = 1.0f)
    {
        std::vector<float> in (static_cast<std::size_t> (samples)), out (in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
        {
            in[i] = level * static_cast<float> (std::sin (2.0 * std::numbers::pi * 110.0 * static_cast<double> (phase + i) / 48000.0));
            out[i] = outGain * std::tanh (3.0f * in[i]);
        }
        phase += in.size();
        feed->feed (in.data(), out.data(), samples);
    }

    std::size_t phase = 0;
};

juce::File golden (const char* name) { return juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (name); }

using Window = std::array<float, DeviceScope::windowSize>;
} // namespace

TEST (DeviceScope, drawsOnlyItsFrameUntilTheAmpHasRun)
{
    const auto frameOnly = paintComponent (*ScopeFixture (DeviceScope::eq).scope);
    for (const int mode : { DeviceScope::shape, DeviceScope::transfer, DeviceScope::wave })
    {
        ScopeFixture f (mode);
        EXPECT_EQ (kestrune::testing::differingPixels (paintComponent (*f.scope), frameOnly, 0), 0) << mode;
        EXPECT_FALSE (f.scope->hasWindow());
    }
}

TEST (DeviceScope, theShapeTraceTriggersOnTheNewestRisingCrossingWithAPeakFloor)
{
    Window dry {}, wet {};
    // No rising crossing: the 600 samples before the newest one, quiet enough to hit the floor.
    for (std::size_t i = 0; i < dry.size(); ++i)
        dry[i] = wet[i] = -0.001f;
    auto t = DeviceScope::shapeTrace (dry, wet);
    EXPECT_EQ (t.end, 2047);
    EXPECT_EQ (t.start, 1447);
    EXPECT_FLOAT_EQ (t.scale, 46.0f) << "0.92 / 0.02";

    dry[1501] = 0.2f;
    dry[1801] = 0.5f; // the newest of two crossings fixes the picture
    t = DeviceScope::shapeTrace (dry, wet);
    EXPECT_EQ (t.end, 1800);
    EXPECT_EQ (t.start, 1200);
    EXPECT_FLOAT_EQ (t.scale, 0.92f / 0.2f) << "the peak of the shown stretch only";

    dry[1501] = dry[1801] = -0.001f;
    dry[1001] = 0.5f; // crossings in the older half are not searched
    EXPECT_EQ (DeviceScope::shapeTrace (dry, wet).end, 2047);
}

TEST (DeviceScope, theWindowLevelsTheOutputToTheInputButLeavesASilentOutput)
{
    ScopeFixture f (DeviceScope::shape);
    f.play (4096, 0.4f, 0.0f);
    ASSERT_TRUE (f.scope->takeWindow());
    for (const float v : f.scope->wetWindow())
        ASSERT_EQ (v, 0.0f);

    f.play (4096, 0.1f, 1.0f);
    ASSERT_TRUE (f.scope->takeWindow());
    double dryEnergy = 0.0, wetEnergy = 0.0;
    for (std::size_t i = 0; i < DeviceScope::windowSize; ++i)
    {
        dryEnergy += f.scope->dryWindow()[i] * f.scope->dryWindow()[i];
        wetEnergy += f.scope->wetWindow()[i] * f.scope->wetWindow()[i];
    }
    EXPECT_NEAR (wetEnergy / dryEnergy, 1.0, 1e-4);
    EXPECT_EQ (f.scope->dryWindow()[2047], f.feed->transferInput ((f.feed->transferWriteIndex() + 2047) % 2048));
}

TEST (DeviceScope, theWaveViewAsksForOneColumnPerPixelWithinItsLimitsAndRestartsOnAResize)
{
    struct Case
    {
        int width, columns;
    };
    for (const auto& c : { Case { 480, 468 }, Case { 5000, 4096 }, Case { 60, 64 } })
    {
        ScopeFixture f (DeviceScope::wave, c.width, 100);
        paintComponent (*f.scope);
        EXPECT_EQ (f.feed->requestedBins(), c.columns) << c.width;
    }

    ScopeFixture f (DeviceScope::wave);
    paintComponent (*f.scope);
    f.play (48000);
    ASSERT_GT (f.feed->binSequence(), 0);
    f.scope->setSize (400, 270);
    const auto cleared = paintComponent (*f.scope);
    f.play (1);
    EXPECT_EQ (f.feed->binsInUse(), 388);
    EXPECT_EQ (f.feed->binSequence(), 0) << "the history starts again";
    EXPECT_EQ (kestrune::testing::differingPixels (paintComponent (*f.scope), cleared, 0), 0) << "nothing to draw yet";
}

TEST (DeviceScope, keepsItsFrameBelowTwelvePixelsAndItsLabelsForRoomyViews)
{
    ScopeFixture tiny (DeviceScope::envelope, 11, 11);
    tiny.play (4096);
    const auto img = paintComponent (*tiny.scope);
    EXPECT_EQ (img.getWidth(), 11);

    const auto labelInk = [] (const juce::Image& im, float lineY) {
        int n = 0;
        for (int y = static_cast<int> (lineY) - 11; y < static_cast<int> (lineY) - 2; ++y)
            for (int x = 12; x < 40; ++x)
                if (im.getPixelAt (x, y).getBrightness() > 0.3f)
                    ++n;
        return n;
    };
    ScopeFixture roomy (DeviceScope::envelope, 372, 132); // inner 360 x 120
    ScopeFixture narrow (DeviceScope::envelope, 371, 132);
    roomy.play (4096, 0.001f);
    narrow.play (4096, 0.001f);
    EXPECT_GT (labelInk (paintComponent (*roomy.scope), 6.0f + 30.0f), 0);
    EXPECT_EQ (labelInk (paintComponent (*narrow.scope), 6.0f + 30.0f), 0);
}

TEST (DeviceScope, paintsEachWaveformViewLikeItsGoldenImage)
{
    struct View
    {
        int mode;
        bool half;
        const char* file;
    };
    for (const auto& v : { View { DeviceScope::shape, false, "device-scope-shape.png" },
                           View { DeviceScope::envelope, false, "device-scope-envelope.png" },
                           View { DeviceScope::transfer, false, "device-scope-transfer.png" },
                           View { DeviceScope::wave, false, "device-scope-wave.png" },
                           View { DeviceScope::wave, true, "device-scope-wave-half.png" } })
    {
        ScopeFixture f (v.mode);
        f.scope->half = v.half;
        paintComponent (*f.scope); // the wave view asks for its columns
        for (int block = 0; block < 100; ++block)
            f.play (512, 0.05f + 0.004f * static_cast<float> (block), 0.5f);
        EXPECT_TRUE (kestrune::testing::matchesGoldenImage (paintComponent (*f.scope), golden (v.file))) << v.file;
    }
}
