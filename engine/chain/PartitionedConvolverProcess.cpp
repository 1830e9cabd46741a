// The audio thread's side of the partitioned convolver: steady processing, the switch with its
// priming and crossfade, and the level blocks. Nothing here allocates, locks or waits.
#include "PartitionedConvolver.h"

#include "ResamplerKernels.h"

#include <algorithm>
#include <cstring>

namespace kestruneamp
{
void PartitionedConvolver::process (float* const* channels, std::int32_t givenChannels, std::int32_t n) noexcept
{
    if (! prepared || n <= 0 || givenChannels != channelCount)
        return;

    switch (state.load (std::memory_order_acquire))
    {
        case switching:
            processSwitching (channels, n);
            break;
        case switchRequested:
            beginSwitch();
            state.store (switching, std::memory_order_release);
            processSwitching (channels, n);
            break;
        default:
            processSteady (channels, 0, n);
            break;
    }
}

std::int32_t PartitionedConvolver::chunkLimit() const noexcept
{
    // Every level's length is a multiple of the shortest and all positions advance together, so
    // a chunk that ends at the shortest level's boundary never crosses another level's.
    return levels > 0 ? plan[0].partitionLength - levelState[0].position : chunkLength;
}

std::int32_t PartitionedConvolver::historyEntry (std::int32_t level, std::int32_t index) const noexcept
{
    const std::int32_t count = plan[static_cast<std::size_t> (level)].partitionCount;
    return ((index % count) + count) % count;
}

void PartitionedConvolver::processSteady (float* const* channels, std::int32_t first, std::int32_t n) noexcept
{
    const int a = activeSlot;
    for (std::int32_t i = first; i < n;)
    {
        const std::int32_t count = std::min (n - i, chunkLimit());
        spreadTailWork (a, count);
        takeInput (channels, i, count);
        for (std::int32_t c = 0; c < channelCount; ++c)
            renderSlot (a, c, channels[c] + i, count);
        advance (count, false);
        i += count;
    }
}

void PartitionedConvolver::processSwitching (float* const* channels, std::int32_t n) noexcept
{
    const int a = activeSlot;
    const int b = 1 - a;

    for (std::int32_t i = 0; i < n;)
    {
        if (priming)
        {
            if (primingCountdown == 0)
            {
                endPriming();
                continue;
            }

            // The old response plays alone while the new one's older partitions are summed
            // against the history as it stood when the switch began.
            const std::int32_t count = std::min ({ n - i, chunkLimit(), primingCountdown });
            spreadTailWork (a, count);
            primingWork (count);
            if (newSlotTailRunning)
                spreadTailWork (b, count);
            takeInput (channels, i, count);
            for (std::int32_t c = 0; c < channelCount; ++c)
                renderSlot (a, c, channels[c] + i, count);
            if (advance (count, false))
            {
                // A tail period began: from now on the new slot keeps its own schedule too.
                zero (tailAccumulators[static_cast<std::size_t> (b)]);
                spreadDone[static_cast<std::size_t> (b)] = 0;
                spreadRemainder[static_cast<std::size_t> (b)] = 0;
                newSlotTailRunning = true;
            }
            primingCountdown -= count;
            i += count;
            continue;
        }

        const std::int32_t count = std::min ({ n - i, chunkLimit(), crossfadeLength - crossfadePosition });
        const float denominator = static_cast<float> (std::max (1, crossfadeLength - 1));
        takeInput (channels, i, count);
        for (std::int32_t c = 0; c < channelCount; ++c)
        {
            float* out = channels[c] + i;
            renderSlot (a, c, out, count);
            renderSlot (b, c, mixScratch.data(), count);
            for (std::int32_t k = 0; k < count; ++k)
            {
                const float t = static_cast<float> (crossfadePosition + k) / denominator;
                const float w = (3.0f - 2.0f * t) * t * t;
                out[k] = out[k] * (1.0f - w) + mixScratch[static_cast<std::size_t> (k)] * w;
            }
        }
        spreadTailWork (a, count);
        spreadTailWork (b, count);
        advance (count, true);
        crossfadePosition += count;
        i += count;

        if (crossfadePosition >= crossfadeLength)
        {
            // The active index is written before the release that hands the old slot back.
            activeSlot = b;
            state.store (steady, std::memory_order_release);
            processSteady (channels, i, n);
            return;
        }
    }
}

void PartitionedConvolver::beginSwitch() noexcept
{
    const int b = 1 - activeSlot;
    const auto sb = static_cast<std::size_t> (b);
    crossfadePosition = 0;
    crossfadeLength = configuredCrossfadeLength;

    spreadPartitions[sb] = 0;
    if (tailLevel >= 0)
    {
        const std::int32_t used = slots[sb].paths[0].partitionsInUse[static_cast<std::size_t> (tailLevel)];
        if (used >= 2 && std::max (1, slots[sb].pathCount) * (used - 1) >= minimumSpreadWork)
            spreadPartitions[sb] = used - 1;
    }
    priming = false;
    newSlotTailRunning = false;

    if (spreadPartitions[sb] > 0 && ! fresh)
    {
        // The new slot's tail needs the sums of its older partitions before it can sound; they
        // are gathered over one tail period instead of all at once.
        priming = true;
        primingDone = 0;
        primingRemainder = 0;
        primingHistoryIndex = levelState[static_cast<std::size_t> (tailLevel)].writeIndex;
        primingCountdown = plan[static_cast<std::size_t> (tailLevel)].partitionLength;
        zero (primingAccumulators);
        return;
    }

    for (std::int32_t j = 0; j < levels; ++j)
    {
        if (j == tailLevel && spreadPartitions[sb] > 0)
        {
            for (auto& out : slots[sb].outputs[static_cast<std::size_t> (j)])
                std::fill (out.begin(), out.end(), 0.0f);
        }
        else
        {
            computeLevelBlock (b, j, historyEntry (j, levelState[static_cast<std::size_t> (j)].writeIndex - 1));
        }
    }

    if (spreadPartitions[sb] > 0)
    {
        // Only while fresh: the tail history is silence, so the older partitions add nothing
        // before the next tail boundary.
        zero (tailAccumulators[sb]);
        spreadRemainder[sb] = 0;
        spreadDone[sb] = spreadPartitions[sb];
    }
}

void PartitionedConvolver::endPriming() noexcept
{
    const int b = 1 - activeSlot;
    for (std::int32_t j = 0; j < levels; ++j)
    {
        if (j == tailLevel)
            finishTailBlock (b, primingAccumulators, primingHistoryIndex);
        else
            computeLevelBlock (b, j, historyEntry (j, levelState[static_cast<std::size_t> (j)].writeIndex - 1));
    }
    priming = false;
    crossfadePosition = 0;
}

void PartitionedConvolver::takeInput (float* const* channels, std::int32_t offset, std::int32_t count) noexcept
{
    for (std::int32_t c = 0; c < channelCount; ++c)
    {
        const float* x = channels[c] + offset;
        std::copy_n (x, count, headLines[static_cast<std::size_t> (c)].data() + headLength - 1);
        for (std::int32_t j = 0; j < levels; ++j)
        {
            auto& level = levelState[static_cast<std::size_t> (j)];
            std::copy_n (x, count, level.timeBuffer[static_cast<std::size_t> (c)].data() + plan[static_cast<std::size_t> (j)].partitionLength + level.position);
        }
    }
}

void PartitionedConvolver::renderSlot (int slot, int channel, float* out, std::int32_t count) noexcept
{
    const auto& s = slots[static_cast<std::size_t> (slot)];
    // The head's direct sums: its line's entry headLength − 1 + i is input sample i.
    kernels::tables.active().directFir (s.paths[static_cast<std::size_t> (channel)].headTapsReversed.data(), headLength,
                                        headLines[static_cast<std::size_t> (channel)].data(), out, count);

    for (std::int32_t j = 0; j < levels; ++j)
    {
        const float* level = s.outputs[static_cast<std::size_t> (j)][static_cast<std::size_t> (channel)].data() + levelState[static_cast<std::size_t> (j)].position;
        for (std::int32_t i = 0; i < count; ++i)
            out[i] += level[i];
    }
}

bool PartitionedConvolver::advance (std::int32_t count, bool bothSlots) noexcept
{
    for (std::int32_t c = 0; c < channelCount; ++c)
    {
        float* line = headLines[static_cast<std::size_t> (c)].data();
        std::memmove (line, line + count, sizeof (float) * (headLength - 1));
    }

    bool tailCompleted = false;
    for (std::int32_t j = 0; j < levels; ++j)
    {
        auto& level = levelState[static_cast<std::size_t> (j)];
        level.position += count;
        if (level.position >= plan[static_cast<std::size_t> (j)].partitionLength)
        {
            level.position = 0;
            completeBlock (j, bothSlots);
            tailCompleted = tailCompleted || j == tailLevel;
        }
    }
    return tailCompleted;
}

void PartitionedConvolver::completeBlock (std::int32_t j, bool bothSlots) noexcept
{
    auto& level = levelState[static_cast<std::size_t> (j)];
    const auto& row = plan[static_cast<std::size_t> (j)];
    const std::int32_t newest = level.writeIndex;
    const auto entryOffset = static_cast<std::size_t> (newest) * static_cast<std::size_t> (row.fftLength);

    for (std::int32_t c = 0; c < channelCount; ++c)
        level.fft.forward (level.timeBuffer[static_cast<std::size_t> (c)].data(), level.history[static_cast<std::size_t> (c)].data() + entryOffset);

    const int a = activeSlot;
    auto runSlot = [&] (int s) {
        if (j == tailLevel && spreadPartitions[static_cast<std::size_t> (s)] > 0)
            finishTailBlock (s, tailAccumulators[static_cast<std::size_t> (s)], newest);
        else
            computeLevelBlock (s, j, newest);
    };
    runSlot (a);
    if (bothSlots)
        runSlot (1 - a);
    if (j == tailLevel)
        fresh = false;

    for (std::int32_t c = 0; c < channelCount; ++c)
    {
        float* time = level.timeBuffer[static_cast<std::size_t> (c)].data();
        std::copy_n (time + row.partitionLength, row.partitionLength, time);
    }

    level.writeIndex = newest + 1 == row.partitionCount ? 0 : newest + 1;

    if (j == tailLevel)
    {
        auto restartSchedule = [&] (int s) {
            const auto ss = static_cast<std::size_t> (s);
            if (spreadPartitions[ss] > 0)
            {
                zero (tailAccumulators[ss]);
                spreadDone[ss] = 0;
                spreadRemainder[ss] = 0;
            }
        };
        restartSchedule (a);
        if (bothSlots)
            restartSchedule (1 - a);
    }
}

void PartitionedConvolver::computeLevelBlock (int slot, std::int32_t j, std::int32_t newest) noexcept
{
    auto& s = slots[static_cast<std::size_t> (slot)];
    auto& level = levelState[static_cast<std::size_t> (j)];
    const auto& row = plan[static_cast<std::size_t> (j)];
    const auto fftLength = static_cast<std::size_t> (row.fftLength);

    for (std::int32_t c = 0; c < s.pathCount; ++c)
    {
        const auto& path = s.paths[static_cast<std::size_t> (c)];
        const std::int32_t used = path.partitionsInUse[static_cast<std::size_t> (j)];
        float* out = s.outputs[static_cast<std::size_t> (j)][static_cast<std::size_t> (c)].data();
        if (used == 0)
        {
            std::fill_n (out, row.partitionLength, 0.0f);
            continue;
        }

        std::fill_n (accumulator.data(), fftLength, 0.0f);
        const float* history = level.history[static_cast<std::size_t> (c)].data();
        const float* spectra = path.partitionSpectra[static_cast<std::size_t> (j)].data();
        for (std::int32_t k = 0; k < used; ++k)
            level.fft.convolveAccumulate (history + static_cast<std::size_t> (historyEntry (j, newest - k)) * fftLength,
                                          spectra + static_cast<std::size_t> (k) * fftLength, accumulator.data());

        // Overlap-save: the second half is the linear convolution of the newest block.
        level.fft.inverse (accumulator.data(), inverseScratch.data());
        std::copy_n (inverseScratch.data() + row.partitionLength, row.partitionLength, out);
    }
}

void PartitionedConvolver::finishTailBlock (int slot, std::array<AlignedFloats, 2>& accumulators, std::int32_t newest) noexcept
{
    auto& s = slots[static_cast<std::size_t> (slot)];
    auto& level = levelState[static_cast<std::size_t> (tailLevel)];
    const auto& row = plan[static_cast<std::size_t> (tailLevel)];
    const auto fftLength = static_cast<std::size_t> (row.fftLength);

    for (std::int32_t c = 0; c < s.pathCount; ++c)
    {
        float* sum = accumulators[static_cast<std::size_t> (c)].data();
        level.fft.convolveAccumulate (level.history[static_cast<std::size_t> (c)].data() + static_cast<std::size_t> (newest) * fftLength,
                                      s.paths[static_cast<std::size_t> (c)].partitionSpectra[static_cast<std::size_t> (tailLevel)].data(), sum);
        level.fft.inverse (sum, inverseScratch.data());
        std::copy_n (inverseScratch.data() + row.partitionLength, row.partitionLength,
                     s.outputs[static_cast<std::size_t> (tailLevel)][static_cast<std::size_t> (c)].data());
    }
}

void PartitionedConvolver::accumulateTailPartition (int slot, std::array<AlignedFloats, 2>& accumulators,
                                                    std::int32_t partition, std::int32_t historyIndex) noexcept
{
    auto& s = slots[static_cast<std::size_t> (slot)];
    auto& level = levelState[static_cast<std::size_t> (tailLevel)];
    const auto fftLength = static_cast<std::size_t> (plan[static_cast<std::size_t> (tailLevel)].fftLength);

    for (std::int32_t c = 0; c < s.pathCount; ++c)
        level.fft.convolveAccumulate (level.history[static_cast<std::size_t> (c)].data() + static_cast<std::size_t> (historyIndex) * fftLength,
                                      s.paths[static_cast<std::size_t> (c)].partitionSpectra[static_cast<std::size_t> (tailLevel)].data()
                                          + static_cast<std::size_t> (partition) * fftLength,
                                      accumulators[static_cast<std::size_t> (c)].data());
}

void PartitionedConvolver::spreadTailWork (int slot, std::int32_t count) noexcept
{
    const auto ss = static_cast<std::size_t> (slot);
    if (spreadPartitions[ss] > 0)
        scheduleTailWork (slot, tailAccumulators[ss], spreadDone[ss], spreadRemainder[ss],
                          levelState[static_cast<std::size_t> (tailLevel)].writeIndex, count);
}

void PartitionedConvolver::primingWork (std::int32_t count) noexcept
{
    scheduleTailWork (1 - activeSlot, primingAccumulators, primingDone, primingRemainder, primingHistoryIndex, count);
}

void PartitionedConvolver::scheduleTailWork (int slot, std::array<AlignedFloats, 2>& sums, std::int32_t& done,
                                             std::int32_t& remainder, std::int32_t newest, std::int32_t count) noexcept
{
    // Over one tail period exactly `spread` partitions are summed, evenly: the remainder of the
    // division carries over from chunk to chunk and starts at 0 with each period. Partition o
    // meets the block o periods older than the newest.
    const std::int32_t spread = spreadPartitions[static_cast<std::size_t> (slot)];
    if (spread <= 0 || done >= spread)
        return;

    const std::int32_t period = plan[static_cast<std::size_t> (tailLevel)].partitionLength;
    const std::int32_t q = count * spread + remainder;
    remainder = q % period;
    const std::int32_t steps = std::min (spread - done, q / period);
    for (std::int32_t step = 0; step < steps; ++step)
    {
        const std::int32_t partition = ++done;
        accumulateTailPartition (slot, sums, partition, historyEntry (tailLevel, newest - partition));
    }
}

void PartitionedConvolver::zero (std::array<AlignedFloats, 2>& accumulators) noexcept
{
    for (auto& sum : accumulators)
        std::fill (sum.begin(), sum.end(), 0.0f);
}
} // namespace kestruneamp
