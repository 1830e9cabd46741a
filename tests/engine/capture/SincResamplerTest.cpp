#include "capture/SincResampler.h"

#include "AllocationCounter.h"
#include "ResamplerBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using kestrune::testing::BandCase;
using kestrune::testing::expectWithinBands;
using kestrune::testing::KaiserBands;
using kestrune::testing::ScopedAllocationCounter;
using kestrune::testing::toneFor;
using wendmark::nam::SincResampler;

namespace
{
// Pushes the input in blocks of the given sizes (cycled) and pulls all the output each time.
std::vector<float> stream (SincResampler& resampler, const std::vector<float>& input, const std::vector<int>& blocks)
{
    std::vector<float> output;
    std::vector<float> scratch (4096);
    std::size_t at = 0;
    for (std::size_t b = 0; at < input.size(); ++b)
    {
        const int n = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blocks[b % blocks.size()]), input.size() - at));
        ScopedAllocationCounter counter;
        resampler.push (input.data() + at, n);
        const int produced = resampler.pull (scratch.data(), static_cast<int> (scratch.size()));
        EXPECT_EQ (counter.count(), 0);
        output.insert (output.end(), scratch.begin(), scratch.begin() + produced);
        at += static_cast<std::size_t> (n);
    }
    return output;
}

std::vector<float> testSignal (int n)
{
    std::vector<float> signal (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        signal[static_cast<std::size_t> (i)] = static_cast<float> (0.5 * std::sin (0.031 * i) + 0.25 * std::sin (0.17 * i));
    return signal;
}

std::size_t peakIndex (const std::vector<float>& v)
{
    return static_cast<std::size_t> (std::max_element (v.begin(), v.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); })
                                     - v.begin());
}
} // namespace

TEST (SincResampler, bypassAtEqualRatesDelaysByExactly32Samples)
{
    SincResampler resampler;
    resampler.prepare (256, 48000.0, 48000.0);
    EXPECT_TRUE (resampler.isBypass());
    const auto input = testSignal (300);
    const auto output = stream (resampler, input, { 64, 1, 17 });
    ASSERT_EQ (output.size(), input.size());
    for (std::size_t i = 0; i < 32; ++i)
        EXPECT_EQ (output[i], 0.0f);
    for (std::size_t i = 32; i < output.size(); ++i)
        ASSERT_EQ (output[i], input[i - 32]) << i;
}

TEST (SincResampler, rateThatIsNoPositiveNumberGivesAStepOfOneAndBypass)
{
    for (const auto& [in, out] : std::vector<std::pair<double, double>> { { 0.0, 48000.0 }, { 44100.0, -1.0 }, { NAN, 48000.0 }, { INFINITY, 1.0 } })
    {
        SincResampler resampler;
        resampler.prepare (64, in, out);
        EXPECT_TRUE (resampler.isBypass());
        EXPECT_EQ (resampler.getStep(), 1.0);
    }
}

TEST (SincResampler, passesDcWithUnityGainAtTheRatesCapturesMeet)
{
    for (const auto& [in, out] : std::vector<std::pair<double, double>> {
             { 44100.0, 48000.0 }, { 48000.0, 44100.0 }, { 96000.0, 48000.0 }, { 48000.0, 96000.0 }, { 88200.0, 48000.0 } })
    {
        SCOPED_TRACE (testing::Message() << in << " to " << out);
        SincResampler resampler;
        resampler.prepare (2 * 512 + 16, in, out);
        const auto output = stream (resampler, std::vector<float> (4000, 1.0f), { 512, 7, 128 });
        const double ratio = out / in;
        EXPECT_NEAR (static_cast<double> (output.size()), 4000 * ratio, 2.0);
        // Past the leading zeros and the kernel's reach (32 input samples each side).
        const auto settled = static_cast<std::size_t> (std::ceil (64 * ratio)) + 1;
        for (std::size_t i = settled; i < output.size(); ++i)
            ASSERT_NEAR (output[i], 1.0f, 2e-6f) << i;
    }
}

TEST (SincResampler, upAndBackDownDelaysByTheReportedLatency)
{
    for (const double host : { 44100.0, 96000.0 })
    {
        SincResampler up, down;
        up.prepare (2 * 64 + 16, host, 48000.0);
        down.prepare (2 * 160 + 16, 48000.0, host);

        std::vector<float> click (2000, 0.0f);
        click[300] = 1.0f;
        const auto roundTrip = stream (down, stream (up, click, { 64 }), { 70 });
        const double latency = host * 32 / 48000.0 + 32;
        EXPECT_NEAR (static_cast<double> (peakIndex (roundTrip)), 300.0 + latency, 1.0) << host;
    }
}

// Only the rounding of the read position, which moves back whenever consumed input is dropped,
// depends on the cut.
TEST (SincResampler, outputDoesNotDependOnHowTheInputIsCut)
{
    const auto input = testSignal (3000);
    SincResampler a, b;
    a.prepare (1100, 44100.0, 48000.0);
    b.prepare (1100, 44100.0, 48000.0);
    const auto whole = stream (a, input, { 512 });
    const auto pieces = stream (b, input, { 1, 3, 97, 500, 2 });
    ASSERT_EQ (whole.size(), pieces.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_NEAR (whole[i], pieces[i], 1e-6f) << i;
}

// The kernel's design: 64 taps under a Kaiser window of beta 8.6, cut off at 99 % of the lower
// Nyquist frequency. Kaiser's rules give it 86.7 dB in the stop band, a transition 0.043 of the
// input rate either side of the cut-off and a pass band flat within 0.0004 dB. Checked at the
// rates captures meet and at twice or half the rate.
TEST (SincResampler, keepsThePassBandFlatAndTheStopBandBelowTheKernelsDesign)
{
    const auto bands = KaiserBands::of (8.6, SincResampler::taps);
    const BandCase cases[] = {
        { 44100, 48000, 1000, true },
        { 44100, 48000, 10000, true },
        { 44100, 48000, 19500, true },
        { 48000, 44100, 1000, true },
        { 48000, 44100, 19000, true },
        { 48000, 44100, 23950, false },
        { 48000, 96000, 1000, true },
        { 48000, 96000, 21000, true },
        { 96000, 48000, 19000, true },
        { 96000, 48000, 29000, false },
        { 96000, 48000, 47000, false },
    };
    for (const auto& c : cases)
    {
        SincResampler resampler;
        resampler.prepare (2 * 512 + 16, c.in, c.out);
        const auto output = stream (resampler, toneFor (c, 16384), { 512 });
        // Past the leading zeros and the onset, which spreads over the kernel's 64 input samples.
        const auto settled = static_cast<std::size_t> (std::ceil (128 * c.out / c.in));
        expectWithinBands (output, c, bands, 0.99, settled, output.size());
    }
}

TEST (SincResampler, resetReturnsToTheFreshState)
{
    const auto input = testSignal (700);
    SincResampler fresh, used;
    fresh.prepare (300, 48000.0, 44100.0);
    used.prepare (300, 48000.0, 44100.0);
    stream (used, testSignal (555), { 100 });
    {
        ScopedAllocationCounter counter;
        used.reset();
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (stream (used, input, { 128 }), stream (fresh, input, { 128 }));
}

TEST (SincResampler, pullingWithNothingPendingProducesNothing)
{
    SincResampler resampler;
    float out[8];
    EXPECT_EQ (resampler.pull (out, 8), 0) << "not prepared";
    resampler.prepare (64, 44100.0, 48000.0);
    EXPECT_EQ (resampler.pull (out, 8), 0);
    EXPECT_EQ (resampler.pull (out, 0), 0);
}

TEST (SincResampler, overflowingTheHistoryKeepsTheNewestSamples)
{
    SincResampler resampler;
    resampler.prepare (10, 48000.0, 48000.0); // history of 82 samples
    std::vector<float> ramp (200);
    std::iota (ramp.begin(), ramp.end(), 1.0f);
    resampler.push (ramp.data(), 200);
    std::vector<float> out (300);
    const int produced = resampler.pull (out.data(), 300);
    ASSERT_GT (produced, 0);
    EXPECT_EQ (out[0], ramp[200 - 82 + 31]);
    EXPECT_EQ (out[static_cast<std::size_t> (produced - 1)], ramp[200 - 33]);

    // Pushing past the free room drops the oldest pending samples.
    resampler.reset();
    resampler.push (ramp.data(), 10);
    resampler.push (ramp.data() + 10, 30);
    // The full history of 82 keeps 31 samples before the read position and 32 after it.
    EXPECT_EQ (resampler.pull (out.data(), 300), 82 - 31 - 32);
}
