#include "chain/EqSectionDesign.h"
#include "chain/HpLpFilter.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::HpLpFilter;

namespace
{
constexpr double fs = 48000.0;

// Runs a sine through one channel of the filter in blocks of `block` and returns the output
// level in dB relative to the input, measured after the filter has settled.
double measuredGainDb (HpLpFilter& filter, const HpLpFilter::Spec& spec, double hz, int block = 64)
{
    const int total = 48000, settle = 24000;
    const auto x = kestrune::testing::sine (total, hz, 1.0, fs);
    std::vector<float> y = x;
    for (int start = 0; start < total; start += block)
    {
        float* ch[] = { y.data() + start };
        ScopedAllocationCounter counter;
        filter.process (ch, 1, std::min (block, total - start), spec);
        EXPECT_EQ (counter.count(), 0);
    }
    return kestrune::testing::levelRatioDb (x, y, settle);
}

double sectionResponseDb (const HpLpFilter::Section& s, double hz)
{
    const auto& c = s.channels[0];
    return kestruneamp::eqdesign::responseDb ({ c.b0, c.b1, c.b2, c.a1, c.a2 }, hz, fs);
}
} // namespace

TEST (HpLpFilter, followsTheButterworthResponseAtCornersAndSlopes)
{
    struct Case
    {
        HpLpFilter::Spec spec;
        double hz;
        double analogDb; // second-order Butterworth; the digital design matches near the corner
    };
    const double oneOctave = -10.0 * std::log10 (1.0 + 16.0);
    const Case cases[] = {
        { { true, 100.0, false, 4500.0 }, 100.0, -3.0103 },
        { { true, 100.0, false, 4500.0 }, 50.0, oneOctave },
        { { true, 100.0, false, 4500.0 }, 2000.0, 0.0 },
        { { false, 22.0, true, 1000.0 }, 1000.0, -3.0103 },
        { { false, 22.0, true, 1000.0 }, 2000.0, oneOctave },
        { { false, 22.0, true, 1000.0 }, 50.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        HpLpFilter filter;
        filter.prepare (fs);
        const double measured = measuredGainDb (filter, c.spec, c.hz);
        const auto& section = c.spec.hpOn ? filter.highPass() : filter.lowPass();
        EXPECT_NEAR (measured, sectionResponseDb (section, c.hz), 0.02) << c.hz;
        EXPECT_NEAR (measured, c.analogDb, 0.2) << c.hz;
    }
}

TEST (HpLpFilter, clampsTheDesignButKeepsTheWantedFrequency)
{
    HpLpFilter filter;
    filter.prepare (fs);
    float x = 0.0f;
    float* ch[] = { &x };
    filter.process (ch, 1, 1, { true, 0.2, true, 30000.0 });

    EXPECT_EQ (filter.highPass().designedHz, 0.2);
    EXPECT_EQ (filter.lowPass().designedHz, 30000.0);

    HpLpFilter::Section oneHz, top;
    top.kind = 0;
    HpLpFilter::design (oneHz, 1.0, fs);
    HpLpFilter::design (top, 21600.0, fs);
    EXPECT_EQ (filter.highPass().channels[0].b0, oneHz.channels[0].b0);
    EXPECT_EQ (filter.lowPass().channels[1].a1, top.channels[1].a1);
}

TEST (HpLpFilter, preparesTheFadeAndGlideForTheRate)
{
    HpLpFilter filter;
    filter.prepare (fs);
    EXPECT_FLOAT_EQ (filter.crossfadeStep(), 1.0f / 720.0f);
    EXPECT_NEAR (filter.glideCoefficient(), 0.9028, 1e-4);
    filter.prepare (0.0);
    EXPECT_EQ (filter.sampleRate(), 48000.0);
}

TEST (HpLpFilter, glidesFromFiftyToOneHundredHertzInSixtyFourFrames)
{
    HpLpFilter filter;
    filter.prepare (fs);
    std::vector<float> block (32, 0.1f);
    float* ch[] = { block.data() };
    filter.process (ch, 1, 32, { true, 50.0, false, 4500.0 });

    int frames = 0;
    while (filter.highPass().designedHz != 100.0 && frames < 1000)
    {
        filter.process (ch, 1, 32, { true, 100.0, false, 4500.0 });
        ++frames;
    }
    // 64 glide steps, then the snap at the start of the 65th frame (2,048 samples of glide).
    EXPECT_EQ (frames, 65);
}

TEST (HpLpFilter, fadesASectionInAndOutInFifteenMilliseconds)
{
    HpLpFilter filter;
    filter.prepare (fs);
    std::vector<float> block (1, 0.25f);
    float* ch[] = { block.data() };
    const HpLpFilter::Spec off { false, 80.0, false, 4500.0 }, on { true, 80.0, false, 4500.0 };
    filter.process (ch, 1, 1, off);

    int samples = 0;
    while (filter.highPass().mix < 1.0f && samples < 2000)
    {
        filter.process (ch, 1, 1, on);
        ++samples;
    }
    EXPECT_NEAR (samples, 720, 1);

    samples = 0;
    while (filter.highPass().mix > 0.0f && samples < 2000)
    {
        block[0] = 0.25f;
        filter.process (ch, 1, 1, off);
        ++samples;
    }
    EXPECT_NEAR (samples, 720, 1);
    EXPECT_EQ (filter.highPass().channels[0].z1, 0.0);
    EXPECT_EQ (filter.highPass().channels[0].z2, 0.0);

    // Bypassed from now on: bit-exact.
    std::vector<float> signal (97);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin (0.1f * static_cast<float> (i));
    auto copy = signal;
    float* sc[] = { copy.data() };
    filter.process (sc, 1, 97, off);
    EXPECT_EQ (copy, signal);
}

TEST (HpLpFilter, filtersOnlyTheFirstTwoChannelsAndKeepsTimeWithNone)
{
    HpLpFilter filter;
    filter.prepare (fs);
    std::vector<std::vector<float>> data (3, std::vector<float> (50, 1.0f));
    float* ch[] = { data[0].data(), data[1].data(), data[2].data() };
    filter.process (ch, 3, 50, { true, 200.0, false, 4500.0 });
    EXPECT_NE (data[0][49], 1.0f);
    EXPECT_EQ (data[0], data[1]);
    EXPECT_EQ (data[2], std::vector<float> (50, 1.0f));
    EXPECT_EQ (filter.highPass().framePosition, 50 % 32);

    filter.process (nullptr, 0, 7, { true, 200.0, false, 4500.0 });
    EXPECT_EQ (filter.highPass().framePosition, (50 + 7) % 32);
    EXPECT_EQ (filter.lowPass().framePosition, (50 + 7) % 32);
}

TEST (HpLpFilter, recoversFromANonFiniteSampleAndRunsAnyBlockSize)
{
    HpLpFilter filter;
    filter.prepare (fs);
    for (int n : { 0, 1, 31, 32, 127, 4096 })
    {
        std::vector<float> block (static_cast<std::size_t> (std::max (n, 1)), 0.5f);
        if (n > 3)
            block[3] = std::numeric_limits<float>::infinity();
        float* ch[] = { block.data() };
        ScopedAllocationCounter counter;
        filter.process (ch, 1, n, { true, 60.0, true, 3000.0 });
        EXPECT_EQ (counter.count(), 0);
    }
    std::vector<float> block (64, 0.5f);
    float* ch[] = { block.data() };
    filter.process (ch, 1, 64, { true, 60.0, true, 3000.0 });
    for (float v : block)
        EXPECT_TRUE (std::isfinite (v));
}
