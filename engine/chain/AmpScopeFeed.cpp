#include "AmpScopeFeed.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr float quietLevel = 0.00032f;
} // namespace

void AmpScopeFeed::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    const int asked = requested.load();
    restartBins (asked > 0 ? asked : binCount);
    writeIndex.store (0, std::memory_order_relaxed);
    sequence.store (0);
}

void AmpScopeFeed::restartBins (int count) noexcept
{
    bins = count;
    samplesPerBin = std::max (1, static_cast<int> (std::floor (3.0 * rate / count)));
    coefficient = static_cast<float> (std::exp (-1.0 / (1.75 * std::max (1.0, rate / samplesPerBin))));
    for (auto& extremes : extremesOf)
        for (auto& value : extremes)
            value.store (0.0f, std::memory_order_relaxed);
    binIndex = binFill = 0;
    sums[0] = sums[1] = 0.0;
    smoothed[0] = smoothed[1] = 0.0f;
    matchGain = 1.0f;
    lengthInUse.store (samplesPerBin, std::memory_order_relaxed);
    fillInUse.store (0, std::memory_order_relaxed);
    completedBins.store (0);
    inUse.store (count);
}

void AmpScopeFeed::feed (const float* input, const float* output, int n) noexcept
{
    const int asked = requested.load();
    if (asked > 0 && asked != bins)
        restartBins (asked);

    sequence.fetch_add (1);
    int w = writeIndex.load (std::memory_order_relaxed);
    for (int k = 0; k < n; ++k)
    {
        transferIn[static_cast<std::size_t> (w)].store (input[k], std::memory_order_relaxed);
        transferOut[static_cast<std::size_t> (w)].store (output[k], std::memory_order_relaxed);
        w = (w + 1) % transferSize;
    }
    writeIndex.store (w, std::memory_order_release);
    sequence.fetch_add (1);

    // Each bin's part of the block keeps its extremes in registers and stores them once; a reader
    // takes the bin's fill from the store after the loop in any case.
    for (int k = 0; k < n;)
    {
        const auto b = static_cast<std::size_t> (binIndex);
        const int end = k + std::min (n - k, samplesPerBin - binFill);
        float extremes[4];
        if (binFill == 0)
        {
            extremes[0] = extremes[1] = input[k];
            extremes[2] = extremes[3] = output[k];
        }
        else
            for (std::size_t e = 0; e < 4; ++e)
                extremes[e] = extremesOf[e][b].load (std::memory_order_relaxed);
        for (; k < end; ++k)
        {
            const float x = input[k], y = output[k];
            extremes[0] = x < extremes[0] ? x : extremes[0];
            extremes[1] = x > extremes[1] ? x : extremes[1];
            extremes[2] = y < extremes[2] ? y : extremes[2];
            extremes[3] = y > extremes[3] ? y : extremes[3];
            sums[0] += static_cast<double> (x) * x;
            sums[1] += static_cast<double> (y) * y;
            ++binFill;
        }
        for (std::size_t e = 0; e < 4; ++e)
            extremesOf[e][b].store (extremes[e], std::memory_order_relaxed);
        if (binFill >= samplesPerBin)
            finishBin();
    }
    fillInUse.store (binFill, std::memory_order_relaxed);
}

void AmpScopeFeed::finishBin() noexcept
{
    const auto b = static_cast<std::size_t> (binIndex);
    const double length = samplesPerBin < 2 ? 1.0 : static_cast<double> (samplesPerBin);
    const auto rmsIn = static_cast<float> (std::sqrt (sums[0] / length));
    const auto rmsOut = static_cast<float> (std::sqrt (sums[1] / length));
    sums[0] = sums[1] = 0.0;

    if (std::max (rmsIn, rmsOut) < quietLevel)
    {
        for (auto& extremes : extremesOf)
            extremes[b].store (0.0f, std::memory_order_relaxed);
        smoothed[0] *= coefficient;
        smoothed[1] *= coefficient;
    }
    else
    {
        smoothed[0] = coefficient * smoothed[0] + (1.0f - coefficient) * rmsIn;
        smoothed[1] = coefficient * smoothed[1] + (1.0f - coefficient) * rmsOut;
        if (smoothed[0] > 1e-6f && smoothed[1] > 1e-6f)
        {
            const float ratio = smoothed[0] / smoothed[1];
            matchGain = ratio < 0.05f ? 0.05f : std::min (20.0f, ratio);
        }
        extremesOf[2][b].store (extremesOf[2][b].load (std::memory_order_relaxed) * matchGain, std::memory_order_relaxed);
        extremesOf[3][b].store (extremesOf[3][b].load (std::memory_order_relaxed) * matchGain, std::memory_order_relaxed);
    }
    binFill = 0;
    binIndex = (binIndex + 1) % bins;
    completedBins.fetch_add (1);
}
} // namespace kestruneamp
