#include "capture/CleanBlend.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using wendmark::rigplayer::CleanBlend;
using wendmark::rigplayer::DelayTable;
using wendmark::rigplayer::SlotMixStep;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 64;

// The clean blend as the player runs it, with slot 0 alone at full level; the model signal is
// what the test gives as "amp" and the dry copy what it gives as "clean".
struct Blend
{
    explicit Blend (float amount, float hz = 150.0f)
    {
        blend.amount.store (amount);
        blend.crossoverHz.store (hz);
        blend.prepare (block, 1, rate);
        blend.configure();
    }

    // One chunk: returns the channel after the crossover.
    std::vector<float> chunk (const std::vector<float>& amp, const std::vector<float>& clean, std::uint64_t model = 1,
                              const DelayTable* table = nullptr)
    {
        std::vector<float> w = amp;
        const float* dry[] = { clean.data() };
        float* channels[] = { w.data() };
        kestrune::testing::ScopedAllocationCounter counter;
        blend.startAndWrite (dry, block);
        if (blend.isActive())
        {
            blend.alignSlots (table, { model, 0 }, SlotMixStep { 0.0, 0.0, 1.0, 1.0, false, true }, 1, block);
            blend.crossover (channels, block);
        }
        EXPECT_EQ (counter.count(), 0);
        return w;
    }

    CleanBlend blend;
};

std::vector<float> sine (double f, int start, float amplitude = 1.0f)
{
    std::vector<float> x (block);
    for (int k = 0; k < block; ++k)
        x[static_cast<std::size_t> (k)] = amplitude * static_cast<float> (std::sin (2.0 * std::numbers::pi * f * (start + k) / rate));
    return x;
}

double peak (const std::vector<float>& x)
{
    double p = 0.0;
    for (const float v : x)
        p = std::max (p, static_cast<double> (std::abs (v)));
    return p;
}
} // namespace

TEST (CleanBlend, theCrossoverSumsToAnAllPass)
{
    // With the clean signal equal to the amp the blend is the amp itself, and what leaves the
    // crossover is its low half plus its high half.
    for (const double f : { 40.0, 150.0, 600.0, 3000.0 })
    {
        Blend b (0.5f);
        double in = 0.0, out = 0.0;
        for (int i = 0; i < 1250; ++i)
        {
            const auto x = sine (f, i * block);
            const auto y = b.chunk (x, x);
            for (int k = 0; k < block && i >= 500; ++k)
            {
                in += x[static_cast<std::size_t> (k)] * x[static_cast<std::size_t> (k)];
                out += y[static_cast<std::size_t> (k)] * y[static_cast<std::size_t> (k)];
            }
        }
        EXPECT_NEAR (10.0 * std::log10 (out / in), 0.0, 0.01) << f << " Hz";
    }
}

TEST (CleanBlend, belowTheCrossoverTheCleanSignalTakesItsShareAndAboveItTheAmpStays)
{
    // Amp and clean in opposite polarity: below the crossover a half share of clean cancels the
    // amp, above it the amp passes untouched.
    struct Case
    {
        double f;
        double expected;
    };
    for (const auto& c : { Case { 30.0, 0.0 }, Case { 4000.0, 1.0 } })
    {
        Blend b (0.5f);
        double out = 0.0;
        for (int i = 0; i < 800; ++i)
        {
            const auto x = sine (c.f, i * block);
            auto negated = x;
            for (auto& v : negated)
                v = -v;
            const auto y = b.chunk (x, negated);
            if (i >= 700)
                out = std::max (out, peak (y));
        }
        EXPECT_NEAR (out, c.expected, 0.03) << c.f << " Hz";
    }

    // A full-band crossover blends without filtering.
    Blend full (0.25f, 20000.0f);
    const std::vector<float> amp (block, 1.0f), clean (block, -1.0f);
    for (int i = 0; i < 20; ++i)
        full.chunk (amp, clean);
    EXPECT_NEAR (full.chunk (amp, clean).back(), 0.75f * 1.0f + 0.25f * -1.0f, 1e-5f);
}

TEST (CleanBlend, switchingOnFadesInBeforeTheCrossoverRisesAndSwitchingOffReversesIt)
{
    Blend b (0.0f);
    EXPECT_FALSE (b.blend.isActive());
    const std::vector<float> amp (block, 0.5f), clean (block, 0.25f);
    EXPECT_EQ (b.chunk (amp, clean), amp) << "inactive: the amp passes untouched";

    b.blend.amount.store (0.5f);
    b.chunk (amp, clean);
    ASSERT_TRUE (b.blend.isActive());
    EXPECT_NEAR (b.blend.mixFade, 1.0 - std::exp (-64.0 / 480.0), 1e-5) << "a 10 ms time constant";
    int chunks = 1;
    while (b.blend.mixFade < 0.95f)
    {
        EXPECT_EQ (b.blend.smoothedHz, 1.0f) << "the crossover waits at 1 Hz while the fade rises";
        b.chunk (amp, clean);
        ++chunks;
    }
    EXPECT_NEAR (chunks * block, -480.0 * std::log (0.05), 64.0);
    for (int i = 0; i < 200; ++i)
        b.chunk (amp, clean);
    EXPECT_NEAR (b.blend.smoothedHz, 150.0f, 0.01f);

    b.blend.amount.store (0.0f);
    bool fadedBeforeDown = false;
    for (int i = 0; i < 400 && b.blend.isActive(); ++i)
    {
        const float before = b.blend.smoothedHz;
        b.chunk (amp, clean);
        fadedBeforeDown = fadedBeforeDown || (b.blend.mixFade < 0.99f && before > 1.5f);
    }
    EXPECT_FALSE (fadedBeforeDown) << "the fade holds until the crossover is down at 1.5 Hz";
    EXPECT_FALSE (b.blend.isActive()) << "it stops by itself after fading out";
    EXPECT_EQ (b.chunk (amp, clean), amp);
}

TEST (CleanBlend, eachSlotTakesItsCapturesLagPolarityAndAllPass)
{
    DelayTable table (16);
    table.delays[0].store (100);
    table.inverted[1].store (1);
    Blend b (1.0f, 20000.0f); // full band, all clean: the output is the aligned clean signal
    const std::vector<float> silent (block, 0.0f);
    std::vector<float> ramp (block);

    // The clean copy is its own sample index: the output tells the lag read.
    const auto indexBlock = [&] (int i) {
        for (int k = 0; k < block; ++k)
            ramp[static_cast<std::size_t> (k)] = static_cast<float> (i * block + k);
        return ramp;
    };
    std::vector<float> y;
    for (int i = 0; i < 10; ++i)
        y = b.chunk (silent, indexBlock (i), 1, &table);
    EXPECT_NEAR (y.back(), 9 * block + 63 - 100, 1e-2) << "model 1 plays 100 samples late";

    // A lag change on the audible slot crossfades over 10 ms between the two read positions.
    table.delays[0].store (300);
    y = b.chunk (silent, indexBlock (10), 1, &table);
    EXPECT_EQ (b.blend.lags[0].current, 300);
    EXPECT_EQ (b.blend.lags[0].previous, 100);
    const float w = 64.0f / 480.0f;
    EXPECT_NEAR (y.back(), (10 * block + 63 - 100) + w * -200.0f, 1e-1);

    // Another model: its inversion at once, no glide.
    for (int i = 11; i < 20; ++i)
        y = b.chunk (silent, indexBlock (i), 2, &table);
    EXPECT_NEAR (y.back(), -(19.0f * block + 63.0f), 1e-2);

    // Model 17 of a 16-entry table: no lag, no inversion, no all-pass.
    y = b.chunk (silent, indexBlock (20), 17, &table);
    EXPECT_NEAR (y.back(), 20.0f * block + 63.0f, 1e-2);
}
