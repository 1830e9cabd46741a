#include "cabir/CabStage.h"
#include "cabir/IrLevel.h"

#include "AllocationCounter.h"
#include "IrFileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::CabIrShaping;
using kestruneamp::CabStage;
using kestruneamp::irAtHostRate;
using kestruneamp::irLevelGain;

namespace
{
constexpr int block = 512;

struct Stage
{
    explicit Stage (double hostRate, bool bass = true)
    {
        const std::lock_guard<std::mutex> guard (cab.lock);
        cab.bass = bass;
        EXPECT_TRUE (cab.prepare (hostRate, block, 1));
    }

    void store (std::vector<float> samples, double rate)
    {
        const std::lock_guard<std::mutex> guard (cab.lock);
        cab.setStoredIr (std::move (samples), rate);
    }

    // What the convolver plays once its crossfade is over: the response to a unit impulse.
    std::vector<float> playedResponse (int n)
    {
        std::vector<float> buffer (block, 0.0f), out;
        float* channels[] = { buffer.data() };
        for (int i = 0; i < 16; ++i)
            process (channels);
        for (int done = 0; done < n; done += block)
        {
            std::fill (buffer.begin(), buffer.end(), 0.0f);
            if (done == 0)
                buffer[0] = 1.0f;
            process (channels);
            out.insert (out.end(), buffer.begin(), buffer.end());
        }
        out.resize (static_cast<std::size_t> (n));
        return out;
    }

    void process (float* const* channels)
    {
        ScopedAllocationCounter counter;
        cab.process (channels, 1, block);
        EXPECT_EQ (counter.count(), 0);
    }

    CabStage cab;
};
} // namespace

TEST (CabIrLevel, bringsTheWeightedMeanPowerToZeroDecibelsWithinThirty)
{
    struct Case
    {
        const char* what;
        std::vector<float> samples;
        bool bass;
        float gain;
    };
    const Case cases[] = {
        { "one sample of 0.5: every bin 0.25", { 0.5f }, true, 2.0f },
        { "the same on the other chain", { 0.5f }, false, 2.0f },
        { "a single unit sample", { 1.0f }, true, 1.0f },
        { "mean power 2,000 is clamped at -30 dB", { std::sqrt (2000.0f) }, true, 0.0316227749f },
        { "mean power 1e-7 counts as silent", { std::sqrt (1e-7f) }, false, 1.0f },
        { "nothing", {}, true, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (irLevelGain (c.samples.data(), c.samples.size(), 48000.0, c.bass), c.gain, c.gain * 1e-5f) << c.what;

    EXPECT_EQ (irLevelGain (cases[0].samples.data(), 1, 0.0, true), 1.0f);
}

TEST (CabIrLevel, aLoneSampleOfHalfIsStagedAsOneAtTheHostRate)
{
    for (const double host : { 48000.0, 48000.01 }) // within a millionth counts as the same rate
    {
        Stage stage (host);
        stage.store ({ 0.5f }, 48000.0);
        const auto played = stage.playedResponse (8);
        EXPECT_FLOAT_EQ (played[0], 1.0f) << host;
        EXPECT_EQ (played[1], 0.0f) << host;
    }
}

TEST (CabIrRate, thePaddingStartsTheResampledResponseExactlyOnAnOutputSample)
{
    struct Case
    {
        double from, to;
        std::size_t frames, expectedLength, tap, expectedPeak;
    };
    const Case cases[] = {
        { 44100.0, 48000.0, 1000, 1088, 147, 160 }, // q 147: pad 147, skip 160
        { 96000.0, 44100.0, 960, 441, 320, 147 },   // q 320: pad 320, skip 147
        { 44100.0, 44100.5, 441, 441, 200, 200 },   // not whole: pad 64
    };
    for (const auto& c : cases)
    {
        std::vector<float> impulse (c.frames, 0.0f);
        impulse[c.tap] = 1.0f;
        const auto out = irAtHostRate (impulse, c.from, c.to);
        ASSERT_EQ (out.size(), c.expectedLength) << c.from;

        // A tap lands where its time puts it at the new rate and keeps its area: the resampled
        // taps are scaled by from / to.
        const auto peak = std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (static_cast<std::size_t> (peak - out.begin()), c.expectedPeak) << c.from;
        EXPECT_NEAR (std::accumulate (out.begin(), out.end(), 0.0), 1.0, 0.01) << c.from;
    }
}

TEST (CabIrShape, trimKeepsAFractionWithAFadeAndNeverCutsBelowSixtyFourSamples)
{
    struct Case
    {
        const char* what;
        std::size_t length;
        float trim;
        std::size_t kept, faded;
    };
    const Case cases[] = {
        { "half of 1,000: a quarter of 500 is shorter than 4 ms", 1000, 0.5f, 500, 125 },
        { "1 % of 1,000 keeps 64", 1000, 0.01f, 64, 16 },
        { "40 samples are never cut", 40, 0.1f, 40, 0 },
        { "4 ms at 48 kHz is the longest fade", 10000, 0.5f, 5000, 192 },
    };
    for (const auto& c : cases)
    {
        CabStage cab;
        CabIrShaping shaping;
        shaping.trimOn = true;
        shaping.trim = c.trim;
        cab.setIrShaping (shaping);

        std::vector<float> samples (c.length, 1.0f);
        cab.shapeIr (samples, 48000.0);
        ASSERT_EQ (samples.size(), c.kept) << c.what;
        if (c.faded == 0)
        {
            EXPECT_EQ (samples.back(), 1.0f) << c.what;
            continue;
        }
        EXPECT_EQ (samples[c.kept - c.faded - 1], 1.0f) << c.what;
        EXPECT_LT (samples[c.kept - c.faded], 1.0f) << c.what;
        EXPECT_EQ (samples.back(), 0.0f) << c.what;
    }
}

TEST (CabIrShape, cutFiltersAndPolarityShapeTheResponse)
{
    CabStage cab;
    CabIrShaping shaping;
    shaping.highPassOn = true;
    shaping.highPassHz = 200.0f;
    shaping.highPassSlope = 24;
    shaping.invert = true;
    cab.setIrShaping (shaping);

    std::vector<float> impulse (48000, 0.0f);
    impulse[0] = 1.0f;
    cab.shapeIr (impulse, 48000.0);
    EXPECT_LT (impulse[0], 0.0f);                                                   // inverted
    EXPECT_NEAR (std::accumulate (impulse.begin(), impulse.end(), 0.0), 0.0, 1e-3); // no DC through a high-pass

    std::vector<float> low (48000, 0.0f);
    low[0] = 1.0f;
    CabStage::filterIr (48000.0, low.data(), low.size(), false, 12, 1000.0f);
    EXPECT_NEAR (std::accumulate (low.begin(), low.end(), 0.0), 1.0, 1e-3); // DC passes a low-pass
}

TEST (CabIrPrepare, aResponseBelowTheFloorAfterLevellingPlaysSilence)
{
    Stage stage (48000.0);
    stage.store (std::vector<float> (100, 1e-5f), 48000.0);
    const auto played = stage.playedResponse (256);
    EXPECT_TRUE (std::all_of (played.begin(), played.end(), [] (float x) { return x == 0.0f; }));
    EXPECT_FLOAT_EQ (stage.cab.responseSeconds(), 100.0f / 48000.0f);
}

TEST (CabIrPrepare, quietEdgesAreTrimmedAndTheLengthCountsAtTheFilesRate)
{
    Stage stage (48000.0);
    std::vector<float> samples (300, 0.0f);
    samples[100] = 0.5f;
    samples[150] = -0.25f;
    stage.store (samples, 48000.0);

    const auto played = stage.playedResponse (64);
    EXPECT_NE (played[0], 0.0f); // the silence before the first tap is gone
    EXPECT_NEAR (played[50] / played[0], -0.5f, 1e-6f);
    EXPECT_FLOAT_EQ (stage.cab.responseSeconds(), 300.0f / 48000.0f);
}

TEST (CabIrPrepare, bytesThatDoNotDecodeLeaveTheStoredResponseAsItWas)
{
    Stage stage (48000.0);
    const auto wav = kestrune::testing::wavBytes (kestrune::testing::decay (200), { 24, false, 2, 44100.0 });
    stage.cab.setIrData (wav.getData(), wav.getSize());
    {
        const std::lock_guard<std::mutex> guard (stage.cab.lock);
        EXPECT_EQ (stage.cab.storedRate(), 44100.0);
        EXPECT_EQ (stage.cab.storedResponse().size(), 200u);
    }

    const juce::MemoryBlock garbage ("not an impulse response", 23);
    stage.cab.setIrData (garbage.getData(), garbage.getSize());
    const std::lock_guard<std::mutex> guard (stage.cab.lock);
    EXPECT_EQ (stage.cab.storedRate(), 44100.0);
    EXPECT_EQ (stage.cab.storedResponse().size(), 200u);
}
