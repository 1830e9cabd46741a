#include "chain/RealFft.h"

#include "AllocationCounter.h"
#include "NoiseSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using kestrune::testing::noise;
using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::AlignedFloats;
using kestruneamp::RealFft;

namespace
{
using Spectrum = std::vector<std::complex<double>>;

Spectrum naiveDft (const std::vector<float>& x, bool inverse)
{
    const auto n = x.size();
    Spectrum out (n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t t = 0; t < n; ++t)
            out[k] += std::polar (static_cast<double> (x[t]), (inverse ? 2.0 : -2.0) * std::numbers::pi * static_cast<double> ((k * t) % n) / static_cast<double> (n));
    return out;
}

// Circular convolution of a and b by the product of their naive DFTs, divided by N.
std::vector<double> circularConvolutionByDft (const std::vector<float>& a, const std::vector<float>& b)
{
    const auto n = a.size();
    const auto fa = naiveDft (a, false);
    const auto fb = naiveDft (b, false);
    std::vector<double> out (n);
    for (std::size_t t = 0; t < n; ++t)
    {
        std::complex<double> sum;
        for (std::size_t k = 0; k < n; ++k)
            sum += fa[k] * fb[k] * std::polar (1.0, 2.0 * std::numbers::pi * static_cast<double> ((k * t) % n) / static_cast<double> (n));
        out[t] = sum.real() / static_cast<double> (n);
    }
    return out;
}
} // namespace

TEST (RealFft, acceptsOnlyPowersOfTwoFrom32To2To26)
{
    struct Case
    {
        std::int32_t size;
        bool accepted;
    };
    const Case cases[] = { { 32, true }, { 4096, true }, { 67'108'864, true }, { 16, false }, { 48, false }, { 0, false }, { -64, false }, { 134'217'728, false }, { 96, false } };

    for (const auto& c : cases)
    {
        RealFft fft;
        EXPECT_EQ (fft.init (c.size), c.accepted) << c.size;
        EXPECT_EQ (fft.size(), c.accepted ? c.size : 0) << c.size;
    }
}

TEST (RealFft, aRefusedSizeDiscardsTheEarlierSetupAndLeavesEveryOperationInert)
{
    RealFft fft;
    ASSERT_TRUE (fft.init (256));
    EXPECT_FALSE (fft.init (48));
    EXPECT_EQ (fft.size(), 0);

    AlignedFloats in (256, 1.0f), spectrum (256, 7.0f), out (256, 3.0f);
    ScopedAllocationCounter counter;
    fft.forward (in.data(), spectrum.data());
    fft.convolveAccumulate (in.data(), in.data(), spectrum.data());
    fft.inverse (spectrum.data(), out.data());
    EXPECT_EQ (counter.count(), 0);
    EXPECT_EQ (spectrum, AlignedFloats (256, 7.0f));
    EXPECT_EQ (out, AlignedFloats (256, 3.0f));
}

TEST (RealFft, inverseOfForwardGivesTheSignalBackFromUnalignedBuffersOnEveryKernelPath)
{
    for (const auto path : wendmark::platform::supportedKernelPaths())
        for (std::int32_t n : { 32, 256, 4096, 65536 })
        {
            const char* name = wendmark::platform::kernelPathName (path);
            RealFft fft;
            ASSERT_TRUE (fft.init (n, path));
            // One float past an aligned start: the caller's time-domain buffers need no alignment.
            auto signal = noise (static_cast<std::size_t> (n) + 1, 11);
            std::vector<float> back (static_cast<std::size_t> (n) + 1);
            AlignedFloats spectrum (static_cast<std::size_t> (n));

            {
                ScopedAllocationCounter counter;
                fft.forward (signal.data() + 1, spectrum.data());
                fft.inverse (spectrum.data(), back.data() + 1);
                EXPECT_EQ (counter.count(), 0);
            }

            float worst = 0.0f;
            for (std::int32_t i = 1; i <= n; ++i)
                worst = std::max (worst, std::abs (back[static_cast<std::size_t> (i)] - signal[static_cast<std::size_t> (i)]));
            EXPECT_LT (worst, 1e-5f) << name << " " << n;
        }
}

TEST (RealFft, spectralProductAddsTheCircularConvolutionOfANaiveDftOnEveryKernelPath)
{
    for (const auto path : wendmark::platform::supportedKernelPaths())
        for (std::int32_t n : { 32, 512 })
        {
            const char* name = wendmark::platform::kernelPathName (path);
            const auto size = static_cast<std::size_t> (n);
            RealFft fft;
            ASSERT_TRUE (fft.init (n, path));
            const auto a = noise (size, 1), b = noise (size, 2), earlier = noise (size, 3);

            AlignedFloats sa (size), sb (size), sum (size), out (size);
            {
                ScopedAllocationCounter counter;
                fft.forward (a.data(), sa.data());
                fft.forward (b.data(), sb.data());
                fft.forward (earlier.data(), sum.data()); // what the accumulator already held
                fft.convolveAccumulate (sa.data(), sb.data(), sum.data());
                fft.inverse (sum.data(), out.data());
                EXPECT_EQ (counter.count(), 0);
            }

            // The 1/N of the circular convolution is applied once, by inverse; the accumulator's
            // earlier content comes back unchanged.
            const auto expected = circularConvolutionByDft (a, b);
            for (std::size_t t = 0; t < size; ++t)
                ASSERT_NEAR (out[t], earlier[t] + expected[t], 1e-4) << name << " n " << n << " t " << t;
        }
}

TEST (RealFft, productOfZeroPaddedSpectraIsTheLinearConvolution)
{
    // Lengths summing to N + 1 still fit: their linear convolution has N samples.
    const std::int32_t n = 64;
    const std::size_t lengthA = 40, lengthB = 25;
    auto a = noise (lengthA, 4), b = noise (lengthB, 5);
    a.resize (n, 0.0f);
    b.resize (n, 0.0f);

    RealFft fft;
    ASSERT_TRUE (fft.init (n));
    AlignedFloats sa (n), sb (n), sum (n, 0.0f), out (n);
    fft.forward (a.data(), sa.data());
    fft.forward (b.data(), sb.data());
    fft.convolveAccumulate (sa.data(), sb.data(), sum.data());
    fft.inverse (sum.data(), out.data());

    for (std::size_t t = 0; t < static_cast<std::size_t> (n); ++t)
    {
        double expected = 0.0;
        for (std::size_t k = 0; k <= t; ++k)
            expected += static_cast<double> (a[k]) * b[t - k];
        EXPECT_NEAR (out[t], expected, 1e-5) << t;
    }
}
