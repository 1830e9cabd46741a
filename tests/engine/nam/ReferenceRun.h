#pragma once

#include "nam/Dsp.h"

#include "wavenet/NaiveWaveNet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Runs a library network over a test signal cut into blocks, for the comparisons with the naive
// forward passes.
namespace nam::testing
{
constexpr size_t referenceSignalLength = 4500; // past the largest receptive field, and through history rewinds

// A sine with noise per channel, of float values so that both passes see the same input.
Signal referenceSignal (int channels, size_t length = referenceSignalLength);

struct Partition
{
    const char* name;
    std::vector<int> blocks; // repeated until the signal ends
    int maxBlock;
};

// Blocks of 1, 7, 32, 64, 128 and 512 frames, and a mix of sizes 0 to 512.
const std::vector<Partition>& referencePartitions();

// Resets the network for the partition's largest block (without prewarming it when the caller
// has switched that off), then runs the signal through it block by block, each call under an
// allocation guard whose counts add up in allocations.
Signal runInBlocks (DSP& dsp, const Signal& input, const Partition& partition, std::int64_t& allocations);

// The largest difference, relative to the expected value's magnitude where that is above 1.
struct Deviation
{
    double worst = 0.0;
    size_t frame = 0;
};
Deviation deviation (const Signal& actual, const Signal& expected);

// For every reference partition: a network from build, without prewarming, runs the input in the
// partition's blocks without allocating and gives the expected output within 1e-5.
void expectMatchesInEveryPartition (const std::function<std::unique_ptr<DSP>()>& build, const Signal& input,
                                    const Signal& expected);
} // namespace nam::testing
