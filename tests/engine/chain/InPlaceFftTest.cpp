#include "chain/InPlaceFft.h"

#include "NoiseSignal.h"

#include <gtest/gtest.h>

#include <numbers>

using kestrune::testing::noise;
using kestruneamp::fftInPlace;
using Complex = std::complex<float>;

namespace
{
std::vector<Complex> complexNoise (std::size_t n, std::uint32_t seed)
{
    const auto re = noise (n, seed), im = noise (n, seed + 1);
    std::vector<Complex> x (n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = { re[i], im[i] };
    return x;
}
} // namespace

TEST (InPlaceFft, forwardEqualsANaiveDft)
{
    for (const std::int32_t n : { 2, 8, 64, 1024 })
    {
        auto x = complexNoise (static_cast<std::size_t> (n), 60);
        const auto input = x;
        fftInPlace (x.data(), n, false);

        for (std::int32_t k = 0; k < n; ++k)
        {
            std::complex<double> expected;
            for (std::int32_t t = 0; t < n; ++t)
                expected += std::complex<double> (input[static_cast<std::size_t> (t)]) * std::polar (1.0, -2.0 * std::numbers::pi * ((k * t) % n) / n);
            ASSERT_NEAR (x[static_cast<std::size_t> (k)].real(), expected.real(), 1e-4 * n) << n << " bin " << k;
            ASSERT_NEAR (x[static_cast<std::size_t> (k)].imag(), expected.imag(), 1e-4 * n) << n << " bin " << k;
        }
    }
}

TEST (InPlaceFft, inverseAfterForwardGivesNTimesTheInput)
{
    const std::int32_t n = 4096;
    auto x = complexNoise (n, 61);
    const auto input = x;
    fftInPlace (x.data(), n, false);
    fftInPlace (x.data(), n, true);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_LT (std::abs (x[i] - input[i] * static_cast<float> (n)), 2e-2f) << i;
}

TEST (InPlaceFft, aUnitImpulseHasAFlatSpectrumAndOneValueStaysAsItIs)
{
    std::vector<Complex> impulse (256);
    impulse[0] = 1.0f;
    fftInPlace (impulse.data(), 256, false);
    for (const auto& bin : impulse)
        EXPECT_EQ (bin, Complex (1.0f, 0.0f));

    Complex single { 0.3f, -0.7f };
    fftInPlace (&single, 1, false);
    EXPECT_EQ (single, Complex (0.3f, -0.7f));
}
