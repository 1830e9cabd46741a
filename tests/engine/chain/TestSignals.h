#pragma once

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace kestrune::testing
{
// n samples of a sine, starting `offset` samples into it.
inline std::vector<float> sine (int n, double hz, double amplitude, double rate, int offset = 0)
{
    std::vector<float> x (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hz * (offset + i) / rate));
    return x;
}

// The level of `out` against `in` from sample `from` on, in dB.
inline double levelRatioDb (const std::vector<float>& in, const std::vector<float>& out, std::size_t from)
{
    double a = 0.0, b = 0.0;
    for (std::size_t i = from; i < in.size() && i < out.size(); ++i)
    {
        a += double (in[i]) * in[i];
        b += double (out[i]) * out[i];
    }
    return 10.0 * std::log10 (b / a);
}

using Channels = std::vector<std::vector<float>>;

// `channels` channels of n zeros.
inline Channels silence (int n, int channels)
{
    return Channels (static_cast<std::size_t> (channels), std::vector<float> (static_cast<std::size_t> (n), 0.0f));
}

// `channels` channels of n samples of full-scale random signs: the loudest input a stage can get.
inline Channels fullScaleNoise (int n, int channels)
{
    auto x = silence (n, channels);
    unsigned seed = 1;
    for (auto& ch : x)
        for (auto& v : ch)
        {
            seed = seed * 1664525u + 1013904223u;
            v = (seed >> 31) != 0 ? 1.0f : -1.0f;
        }
    return x;
}

// Runs the channels through a stage in place, in blocks of at most `block` samples:
// process (channel pointers, channel count, block length, offset of the block). Each call runs
// under an allocation guard that expects none.
template <typename Process>
Channels inBlocks (Channels x, int block, Process&& process)
{
    const int n = static_cast<int> (x[0].size());
    const int c = static_cast<int> (x.size());
    std::vector<float*> pointers (x.size());
    for (int done = 0; done < n; done += block)
    {
        for (int k = 0; k < c; ++k)
            pointers[static_cast<std::size_t> (k)] = x[static_cast<std::size_t> (k)].data() + done;
        ScopedAllocationCounter counter;
        process (pointers.data(), c, std::min (block, n - done), done);
        EXPECT_EQ (counter.count(), 0);
    }
    return x;
}
} // namespace kestrune::testing
