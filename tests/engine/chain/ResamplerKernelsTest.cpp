#include "chain/ResamplerKernels.h"

#include "AllocationCounter.h"
#include "NoiseSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using kestrune::testing::noise;
using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::kernels::PolyphaseStream;
using kestruneamp::kernels::SincReader;

namespace
{
// x[i], or zero before the signal starts.
double at (const std::vector<float>& x, long i) { return i < 0 ? 0.0 : static_cast<double> (x[static_cast<std::size_t> (i)]); }
} // namespace

// Each path's filters against their sums taken directly in double precision, so that every path
// the processor supports gives the same sound within rounding.
TEST (ResamplerKernels, everyKernelPathFiltersAsTheDirectSumsDo)
{
    for (const auto path : wendmark::platform::supportedKernelPaths())
    {
        const std::string name = wendmark::platform::kernelPathName (path);
        const auto& kernels = kestruneamp::kernels::tables.forPath (path);

        for (const int factor : { 2, 4, 8 })
            for (const int taps : { 4, 16, 64 }) // a multiple of four, with and without a tail of four
            {
                const auto coefficients = noise (static_cast<std::size_t> (factor * taps), 7);
                const auto input = noise (37, 8);
                std::vector<float> ring (static_cast<std::size_t> (2 * taps), 0.0f);
                std::vector<float> up (input.size() * static_cast<std::size_t> (factor));
                PolyphaseStream stream { coefficients.data(), taps, factor, ring.data(), 0 };
                {
                    ScopedAllocationCounter counter;
                    // In two calls: the ring carries the history from one to the next.
                    kernels.upsample (stream, input.data(), up.data(), 20);
                    kernels.upsample (stream, input.data() + 20, up.data() + 20 * factor, 17);
                    EXPECT_EQ (counter.count(), 0);
                }
                for (long i = 0; i < static_cast<long> (input.size()); ++i)
                    for (int k = 0; k < factor; ++k)
                    {
                        double sum = 0.0;
                        for (int t = 0; t < taps; ++t)
                            sum += coefficients[static_cast<std::size_t> (k * taps + t)] * at (input, i - t);
                        ASSERT_NEAR (up[static_cast<std::size_t> (i * factor + k)], factor * sum, 1e-4 * factor)
                            << name << " up, factor " << factor << ", taps " << taps << ", sample " << i;
                    }

                const auto prototype = noise (static_cast<std::size_t> (taps), 9);
                std::fill (ring.begin(), ring.end(), 0.0f);
                std::vector<float> down (input.size());
                PolyphaseStream downStream { prototype.data(), taps, factor, ring.data(), 0 };
                kernels.downsample (downStream, up.data(), down.data(), static_cast<int> (down.size()));
                for (long i = 0; i < static_cast<long> (down.size()); ++i)
                {
                    double sum = 0.0;
                    for (int t = 0; t < taps; ++t)
                        sum += prototype[static_cast<std::size_t> (t)] * at (up, i * factor + factor - 1 - t);
                    ASSERT_NEAR (down[static_cast<std::size_t> (i)], sum, 1e-3)
                        << name << " down, factor " << factor << ", taps " << taps << ", sample " << i;
                }
            }

        // The sinc reader: rows interpolated between two phases, from a fractional position on.
        const auto table = noise (static_cast<std::size_t> ((SincReader::phases + 1) * SincReader::taps), 10);
        const auto history = noise (200, 11);
        for (const bool bypass : { false, true })
        {
            const SincReader reader { table.data(), history.data(), 200, 0.77, bypass };
            double position = 31.3;
            std::vector<float> out (400, 5.0f);
            const int read = kernels.sincRead (reader, position, out.data(), 399);
            // From 31.3 by 0.77 while the position stays below 200 - 32.
            EXPECT_EQ (read, 178) << name;
            EXPECT_EQ (out[static_cast<std::size_t> (read)], 5.0f) << name;
            double p = 31.3;
            for (int i = 0; i < read; ++i, p += 0.77)
            {
                const long index = static_cast<long> (std::floor (p));
                double expected = at (history, index);
                if (! bypass)
                {
                    const double phase = (p - std::floor (p)) * SincReader::phases;
                    const int e = static_cast<int> (phase);
                    const double frac = phase - e;
                    expected = 0.0;
                    for (int j = 0; j < SincReader::taps; ++j)
                    {
                        const double a = table[static_cast<std::size_t> (e * SincReader::taps + j)];
                        const double b = table[static_cast<std::size_t> ((e + 1) * SincReader::taps + j)];
                        expected += (a + (b - a) * frac) * at (history, index - (SincReader::halfTaps - 1) + j);
                    }
                }
                ASSERT_NEAR (out[static_cast<std::size_t> (i)], expected, 1e-4) << name << (bypass ? " bypass" : " sinc") << ", sample " << i;
            }
            EXPECT_EQ (position, p) << name;
        }
    }
}

// A block read in one call takes its windows from the block itself once it holds them, sample by
// sample from the ring before: both must give the same bits on every path, for every size.
TEST (ResamplerKernels, filterTheSameToTheBitWhateverTheCallsBlockSize)
{
    for (const auto path : wendmark::platform::supportedKernelPaths())
    {
        const std::string name = wendmark::platform::kernelPathName (path);
        const auto& kernels = kestruneamp::kernels::tables.forPath (path);
        for (const int factor : { 2, 4 })
            for (const int taps : { 8, 12, 16, 64 })
            {
                const auto coefficients = noise (static_cast<std::size_t> (factor * taps), 3);
                const auto input = noise (150, 4);
                const auto run = [&] (int block, bool down) {
                    std::vector<float> ring (static_cast<std::size_t> (2 * taps), 0.0f);
                    PolyphaseStream stream { coefficients.data(), taps, factor, ring.data(), 0 };
                    const int count = down ? static_cast<int> (input.size()) / factor : static_cast<int> (input.size());
                    std::vector<float> out (static_cast<std::size_t> (down ? count : count * factor));
                    for (int i = 0; i < count; i += block)
                    {
                        const int n = std::min (block, count - i);
                        if (down)
                            kernels.downsample (stream, input.data() + i * factor, out.data() + i, n);
                        else
                            kernels.upsample (stream, input.data() + i, out.data() + i * factor, n);
                    }
                    return out;
                };
                for (const bool down : { false, true })
                    EXPECT_EQ (run (1, down), run (150, down)) << name << (down ? " down" : " up") << ", factor " << factor
                                                               << ", taps " << taps;
            }
    }
}

// The convolver's direct head on every path: against the sums taken in double precision, and each
// output the same bits whether it runs alone or among a whole block's outputs.
TEST (ResamplerKernels, directFirSumsEveryOutputAloneOrInABlock)
{
    constexpr int taps = 128;
    const auto tapsReversed = noise (taps, 5);
    for (const auto path : wendmark::platform::supportedKernelPaths())
    {
        const std::string name = wendmark::platform::kernelPathName (path);
        const auto& kernels = kestruneamp::kernels::tables.forPath (path);
        for (const int count : { 1, 7, 64, 100, 128 })
        {
            // What the kernel may read for its last output alone: taps − 1 plus eight more.
            const auto line = noise (static_cast<std::size_t> (taps - 1 + count - 1 + 8), 6);
            std::vector<float> block (static_cast<std::size_t> (count));
            {
                ScopedAllocationCounter counter;
                kernels.directFir (tapsReversed.data(), taps, line.data(), block.data(), count);
                EXPECT_EQ (counter.count(), 0);
            }
            for (int i = 0; i < count; ++i)
            {
                double sum = 0.0;
                for (int k = 0; k < taps; ++k)
                    sum += static_cast<double> (tapsReversed[static_cast<std::size_t> (k)]) * line[static_cast<std::size_t> (i + k)];
                ASSERT_NEAR (block[static_cast<std::size_t> (i)], sum, 1e-4) << name << ", count " << count << ", output " << i;

                float alone = 0.0f;
                kernels.directFir (tapsReversed.data(), taps, line.data() + i, &alone, 1);
                ASSERT_EQ (block[static_cast<std::size_t> (i)], alone) << name << ", count " << count << ", output " << i;
            }
        }
    }
}
