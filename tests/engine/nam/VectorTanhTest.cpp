#include "KernelPathsRun.h"
#include "nam/Kernels.h"
#include "nam/VectorTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
float fromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

// The distance from result to the exact value in float ulps at the exact value's magnitude
// (subnormal spacing below the normal range).
double ulpError (float result, double exact)
{
    const double magnitude = std::fabs (exact);
    const double spacing = magnitude < std::numeric_limits<float>::min()
                               ? std::ldexp (1.0, -149)
                               : std::ldexp (1.0, std::ilogb (magnitude) - 23);
    return std::fabs (static_cast<double> (result) - exact) / spacing;
}

struct Sweep
{
    const nam::kernels::Table& kernels;
    double worst = 0.0;
    float worstInput = 0.0f;
    long count = 0;

    // Every step-th float from first up to (excluding) last, by bit pattern, both signs.
    void run (std::uint32_t first, std::uint32_t last, std::uint32_t step)
    {
        std::vector<float> inputs;
        inputs.reserve (4096);
        const auto flush = [&] {
            std::vector<float> results (inputs);
            kernels.tanhInPlace (results.data(), static_cast<long> (results.size()));
            for (size_t i = 0; i < inputs.size(); ++i)
            {
                const double error = ulpError (results[i], std::tanh (static_cast<double> (inputs[i])));
                if (error > worst)
                {
                    worst = error;
                    worstInput = inputs[i];
                }
            }
            count += static_cast<long> (inputs.size());
            inputs.clear();
        };

        for (std::uint64_t bits = first; bits < last; bits += step)
        {
            inputs.push_back (fromBits (static_cast<std::uint32_t> (bits)));
            inputs.push_back (-fromBits (static_cast<std::uint32_t> (bits)));
            if (inputs.size() >= 4096)
                flush();
        }
        flush();
    }
};
} // namespace

TEST (VectorTanh, staysWithinTwoUlpOfDoublePrecisionTanhAcrossTheFloatRangeOnEveryKernelPath)
{
    // The sweep goes through every path by name: a run again on a narrower path has it already.
    if (kestrune::testing::onNamedKernelPath())
        return;
    for (const auto path : wendmark::platform::supportedKernelPaths())
    {
        constexpr std::uint32_t infinityBits = 0x7f800000u;
        Sweep sweep { nam::kernels::tables.forPath (path) };
        // A dense sample of every finite float, by bit pattern (both signs)…
        sweep.run (0u, infinityBits, 61u);
        // …and every float near the switch between the series and the exponential form, through
        // the saturation region, and among the tiny values.
        sweep.run (0x3d000000u, 0x3da00000u, 1u);  // 0.03125 … 0.078125
        sweep.run (0x40e00000u, 0x41300000u, 1u);  // 7 … 11
        sweep.run (0x00000000u, 0x00800000u, 97u); // subnormals
        sweep.run (0x38000000u, 0x3a000000u, 3u);  // 3e-5 … 5e-4

        EXPECT_GT (sweep.count, 50'000'000);
        EXPECT_LE (sweep.worst, 2.0) << wendmark::platform::kernelPathName (path) << " at " << sweep.worstInput;
    }
}

TEST (VectorTanh, keepsSignedZerosSaturatesAtInfinityAndPassesNanThroughOnEveryKernelPath)
{
    for (const auto path : wendmark::platform::supportedKernelPaths())
    {
        const char* name = wendmark::platform::kernelPathName (path);
        std::vector<float> values { 0.0f, -0.0f, INFINITY, -INFINITY, NAN, 1e-40f, -20.0f, 20.0f };
        nam::kernels::tables.forPath (path).tanhInPlace (values.data(), static_cast<long> (values.size()));
        EXPECT_EQ (values[0], 0.0f) << name;
        EXPECT_FALSE (std::signbit (values[0])) << name;
        EXPECT_TRUE (std::signbit (values[1])) << name;
        EXPECT_EQ (values[2], 1.0f) << name;
        EXPECT_EQ (values[3], -1.0f) << name;
        EXPECT_TRUE (std::isnan (values[4])) << name;
        EXPECT_EQ (values[5], 1e-40f) << name;
        EXPECT_EQ (values[6], -1.0f) << name;
        EXPECT_EQ (values[7], 1.0f) << name;
    }
}

TEST (VectorTanh, handlesLengthsThatAreNotMultiplesOfItsChunkOnEveryKernelPath)
{
    for (const auto path : wendmark::platform::supportedKernelPaths())
        for (const long n : { 0L, 1L, 7L, 63L, 64L, 65L, 1000L })
        {
            std::vector<float> values (static_cast<size_t> (n) + 1, 7.0f);
            for (long i = 0; i < n; ++i)
                values[static_cast<size_t> (i)] = 0.01f * static_cast<float> (i) - 3.0f;
            nam::kernels::tables.forPath (path).tanhInPlace (values.data(), n);
            for (long i = 0; i < n; ++i)
                EXPECT_NEAR (values[static_cast<size_t> (i)], std::tanh (0.01f * static_cast<float> (i) - 3.0f), 1e-6f)
                    << wendmark::platform::kernelPathName (path);
            EXPECT_EQ (values.back(), 7.0f) << wendmark::platform::kernelPathName (path); // nothing past the end
        }
}

TEST (VectorTanh, addsExactlyWhatItStoresIntoASumInTheSamePassOnEveryKernelPath)
{
    for (const auto path : wendmark::platform::supportedKernelPaths())
        for (const long n : { 0L, 1L, 7L, 8L, 17L, 1000L })
        {
            const char* name = wendmark::platform::kernelPathName (path);
            const auto& kernels = nam::kernels::tables.forPath (path);
            std::vector<float> alone (static_cast<size_t> (n) + 1, 7.0f), values (alone), sum (alone);
            for (long i = 0; i < n; ++i)
            {
                alone[static_cast<size_t> (i)] = values[static_cast<size_t> (i)] = 0.37f * static_cast<float> (i % 23) - 4.0f;
                sum[static_cast<size_t> (i)] = 0.5f * static_cast<float> (i % 5);
            }
            const std::vector<float> before (sum);
            kernels.tanhInPlace (alone.data(), n);
            kernels.tanhInPlaceAdding (values.data(), sum.data(), n);
            for (long i = 0; i < n; ++i)
            {
                const auto k = static_cast<size_t> (i);
                EXPECT_EQ (values[k], alone[k]) << name << " at " << i;
                EXPECT_EQ (sum[k], before[k] + alone[k]) << name << " at " << i;
            }
            EXPECT_EQ (values.back(), 7.0f) << name; // nothing past the end
            EXPECT_EQ (sum.back(), 7.0f) << name;
        }
}
