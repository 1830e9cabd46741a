#include "ReferenceRun.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace nam::testing
{
Signal referenceSignal (int channels, size_t length)
{
    Signal x (static_cast<size_t> (channels), std::vector<double> (length));
    std::uint32_t state = 12345;
    for (size_t c = 0; c < x.size(); ++c)
        for (size_t t = 0; t < length; ++t)
        {
            state = state * 1664525u + 1013904223u;
            const double noise = static_cast<double> (state >> 8) / 8388608.0 - 1.0;
            x[c][t] = static_cast<float> (0.6 * std::sin (0.013 * static_cast<double> (t * (c + 1))) + 0.4 * noise);
        }
    return x;
}

const std::vector<Partition>& referencePartitions()
{
    static const std::vector<Partition> partitions = {
        { "1", { 1 }, 1 },
        { "7", { 7 }, 7 },
        { "32", { 32 }, 32 },
        { "64", { 64 }, 64 },
        { "128", { 128 }, 128 },
        { "512", { 512 }, 512 },
        { "mixed", { 3, 1, 64, 0, 17, 512, 128, 5, 200, 511, 2 }, 512 },
    };
    return partitions;
}

Signal runInBlocks (DSP& dsp, const Signal& input, const Partition& partition, std::int64_t& allocations)
{
    dsp.Reset (48000.0, partition.maxBlock);
    const auto length = input.empty() ? 0 : input[0].size();
    const auto inputs = input.size();
    const auto outputs = static_cast<size_t> (dsp.NumOutputChannels());
    std::vector<std::vector<float>> in (inputs, std::vector<float> (static_cast<size_t> (partition.maxBlock)));
    std::vector<std::vector<float>> out (outputs, std::vector<float> (static_cast<size_t> (partition.maxBlock)));
    std::vector<float*> inPointers, outPointers;
    for (auto& channel : in)
        inPointers.push_back (channel.data());
    for (auto& channel : out)
        outPointers.push_back (channel.data());

    Signal result (outputs, std::vector<double> (length));
    size_t done = 0;
    for (size_t b = 0; done < length; ++b)
    {
        const auto n = std::min<size_t> (static_cast<size_t> (partition.blocks[b % partition.blocks.size()]), length - done);
        for (size_t c = 0; c < inputs; ++c)
            for (size_t t = 0; t < n; ++t)
                in[c][t] = static_cast<float> (input[c][done + t]);
        {
            kestrune::testing::ScopedAllocationCounter counter;
            dsp.process (inPointers.data(), outPointers.data(), static_cast<int> (n));
            allocations += counter.count();
        }
        for (size_t c = 0; c < outputs; ++c)
            for (size_t t = 0; t < n; ++t)
                result[c][done + t] = out[c][t];
        done += n;
    }
    return result;
}

Deviation deviation (const Signal& actual, const Signal& expected)
{
    Deviation d;
    for (size_t c = 0; c < actual.size(); ++c)
        for (size_t t = 0; t < actual[c].size(); ++t)
        {
            const double error = std::fabs (actual[c][t] - expected[c][t]) / std::max (1.0, std::fabs (expected[c][t]));
            if (error > d.worst)
                d = { error, t };
        }
    return d;
}

void expectMatchesInEveryPartition (const std::function<std::unique_ptr<DSP>()>& build, const Signal& input,
                                    const Signal& expected)
{
    for (const auto& partition : referencePartitions())
    {
        const auto dsp = build();
        dsp->SetPrewarmOnReset (false);
        ASSERT_EQ (static_cast<size_t> (dsp->NumOutputChannels()), expected.size());

        std::int64_t allocations = 0;
        const auto actual = runInBlocks (*dsp, input, partition, allocations);
        EXPECT_EQ (allocations, 0) << "blocks of " << partition.name;
        const auto d = deviation (actual, expected);
        EXPECT_LE (d.worst, 1e-5) << "blocks of " << partition.name << ", worst at frame " << d.frame;
    }
}
} // namespace nam::testing
