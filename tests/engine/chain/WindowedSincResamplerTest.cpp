#include "chain/WindowedSincResampler.h"

#include "NoiseSignal.h"
#include "ResamplerBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using kestrune::testing::BandCase;
using kestrune::testing::expectWithinBands;
using kestrune::testing::KaiserBands;
using kestrune::testing::noise;
using kestrune::testing::toneFor;
using kestruneamp::ResampleSpec;
using kestruneamp::resampleWindowedSinc;

namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();

double i0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200; ++k)
    {
        term *= (x * x / 4.0) / (static_cast<double> (k) * k);
        sum += term;
    }
    return sum;
}

// The resampler written out plainly: every kernel computed from its own distances, no cache.
std::vector<double> plainResample (const std::vector<float>& x, double from, double to)
{
    const double r = to / from, fc = 0.5 * 0.95 * std::min (r, 1.0), beta = 8.0;
    const int w = 32;
    std::vector<double> y (static_cast<std::size_t> (std::llround (static_cast<double> (x.size()) * r)));
    for (std::size_t j = 0; j < y.size(); ++j)
    {
        const double position = (static_cast<double> (j) + 0.5) / r - 0.5;
        const auto m = static_cast<long long> (std::floor (position));
        double acc = 0.0, weights = 0.0;
        for (long long i = m - w + 1; i <= m + w; ++i)
        {
            const double d = position - static_cast<double> (i);
            const double sinc = std::abs (d) < 1e-12 ? 2.0 * fc : std::sin (2.0 * std::numbers::pi * fc * d) / (std::numbers::pi * d);
            const double u = d / w;
            const double weight = std::abs (u) < 1.0 ? sinc * i0 (beta * std::sqrt (1.0 - u * u)) / i0 (beta) : 0.0;
            weights += weight;
            if (i >= 0 && i < static_cast<long long> (x.size()))
                acc += weight * x[static_cast<std::size_t> (i)];
        }
        y[j] = weights == 0.0 ? 0.0 : acc / weights;
    }
    return y;
}

std::vector<float> sine (std::size_t length, double hz, double sampleRate)
{
    std::vector<float> x (length);
    for (std::size_t t = 0; t < length; ++t)
        x[t] = static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (t) / sampleRate));
    return x;
}

// The tone's amplitude away from the edges, by correlation with a sine and a cosine.
double amplitudeAt (const std::vector<float>& x, double hz, double sampleRate)
{
    double s = 0.0, c = 0.0;
    const std::size_t from = 200, to = x.size() - 200;
    for (std::size_t t = from; t < to; ++t)
    {
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double> (t) / sampleRate;
        s += x[t] * std::sin (phase);
        c += x[t] * std::cos (phase);
    }
    return 2.0 * std::hypot (s, c) / static_cast<double> (to - from);
}
} // namespace

TEST (WindowedSincResampler, refusesInputsItCannotResample)
{
    const std::vector<float> x (100, 1.0f);
    struct Case
    {
        const char* what;
        const float* input;
        std::int32_t count;
        double from;
        double to;
        ResampleSpec spec;
    };
    const Case cases[] = {
        { "null input", nullptr, 100, 44100, 48000, {} },
        { "no samples", x.data(), 0, 44100, 48000, {} },
        { "negative count", x.data(), -5, 44100, 48000, {} },
        { "zero rate", x.data(), 100, 0, 48000, {} },
        { "infinite rate", x.data(), 100, infinity, 48000, {} },
        { "not a rate", x.data(), 100, 44100, std::nan (""), {} },
        { "too long an output", x.data(), 100, 1, 200'000'000, {} },
        { "half width 4097", x.data(), 100, 44100, 48000, { 4097, 8.0, 0.95 } },
        { "beta 54", x.data(), 100, 44100, 48000, { 32, 54.0, 0.95 } },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (resampleWindowedSinc (c.input, c.count, c.from, c.to, c.spec).empty()) << c.what;
}

TEST (WindowedSincResampler, matchesThePlainKernelSumWhetherRowsAreCachedOrNot)
{
    // 24 kHz to 48 kHz meets two fractions only (every row after the first three is a cache hit);
    // 44.1 kHz to 48 kHz meets many; 48 kHz to 44.1 kHz and 96 kHz to 48 kHz narrow the band.
    const double pairs[][2] = { { 24000, 48000 }, { 44100, 48000 }, { 48000, 44100 }, { 96000, 48000 } };
    const auto x = noise (1000, 50);

    for (const auto& pair : pairs)
    {
        const auto y = resampleWindowedSinc (x.data(), 1000, pair[0], pair[1], {});
        const auto expected = plainResample (x, pair[0], pair[1]);
        ASSERT_EQ (y.size(), expected.size()) << pair[0] << " to " << pair[1];
        for (std::size_t j = 0; j < y.size(); ++j)
            ASSERT_NEAR (y[j], expected[j], 1e-6) << pair[0] << " to " << pair[1] << ", sample " << j;
    }

    EXPECT_EQ (resampleWindowedSinc (x.data(), 1000, 44100, 48000, {}).size(), 1088u);
}

TEST (WindowedSincResampler, keepsTonesInThePassBandAndRemovesThoseAboveTheNewNyquist)
{
    struct Case
    {
        double from;
        double to;
        double hz;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        { 44100, 48000, 1000, 1.0, 2e-3 },
        { 48000, 48000, 1000, 1.0, 2e-3 }, // equal rates still filter, leaving low tones alone
        { 48000, 24000, 5000, 1.0, 2e-3 },
        { 48000, 24000, 15000, 0.0, 3e-3 }, // above 12 kHz: gone
    };
    for (const auto& c : cases)
    {
        const auto x = sine (4800, c.hz, c.from);
        const auto y = resampleWindowedSinc (x.data(), 4800, c.from, c.to, {});
        EXPECT_NEAR (amplitudeAt (y, c.hz, c.to), c.expected, c.tolerance) << c.from << " to " << c.to << " at " << c.hz << " Hz";
    }
}

// The kernel every caller asks for: 64 taps under a Kaiser window of beta 8, cut off at 95 % of
// the lower Nyquist frequency. Kaiser's rules give it 81.3 dB in the stop band, a transition 0.040
// of the input rate either side of the cut-off and a pass band flat within 0.0008 dB.
TEST (WindowedSincResampler, keepsThePassBandFlatAndTheStopBandBelowTheKernelsDesign)
{
    const ResampleSpec spec {};
    const auto bands = KaiserBands::of (spec.beta, 2 * spec.halfWidth);
    const BandCase cases[] = {
        { 44100, 48000, 1000, true },
        { 44100, 48000, 19000, true },
        { 48000, 44100, 1000, true },
        { 48000, 44100, 17000, true },
        { 48000, 44100, 23500, false },
        { 48000, 96000, 20000, true },
        { 96000, 48000, 18000, true },
        { 96000, 48000, 28000, false },
        { 96000, 48000, 47000, false },
    };
    for (const auto& c : cases)
    {
        const auto tone = toneFor (c, 8192);
        const auto output = resampleWindowedSinc (tone.data(), 8192, c.in, c.out, spec);
        // The edges are not renormalised: away from them by the kernel's reach and more.
        const auto edge = static_cast<std::size_t> (std::ceil (128 * c.out / c.in));
        expectWithinBands (output, c, bands, spec.cutoff, edge, output.size() - edge);
    }
}

TEST (WindowedSincResampler, replacesAnUnusableShapeWithTheDefault)
{
    const auto x = noise (500, 51);
    const auto standard = resampleWindowedSinc (x.data(), 500, 44100, 48000, {});
    const ResampleSpec replaced[] = { { 32, -1.0, 0.95 }, { 32, 8.0, 0.0 }, { 32, 8.0, 1.5 }, { 32, 8.0, std::nan ("") } };
    for (const auto& spec : replaced)
        EXPECT_EQ (resampleWindowedSinc (x.data(), 500, 44100, 48000, spec), standard) << spec.beta << " " << spec.cutoff;
}
