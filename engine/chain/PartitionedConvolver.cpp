// Preparation and staging of the partitioned convolver; the audio thread's side lives in
// PartitionedConvolverProcess.cpp.
#include "PartitionedConvolver.h"

#include "chain/WindowedSincResampler.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr std::int32_t tailPartitionLength = 2048;
} // namespace

std::int32_t PartitionedConvolver::coveredLength() const noexcept
{
    if (levels <= 0)
        return levels == 0 ? headLength : 0;

    const auto& last = plan[static_cast<std::size_t> (levels - 1)];
    return last.firstTap + last.partitionCount * last.partitionLength;
}

bool PartitionedConvolver::prepare (double rate, std::int32_t maxBlock, std::int32_t channels,
                                    std::int32_t maximumResponseLength, std::int32_t crossfade)
{
    prepared = false;
    pending = false;
    stagedChannels.clear();
    stagedChannelCount = 0;
    stagedLength = 0;

    sampleRate = rate;
    channelCount = channels;
    maximumBlock = std::max (1, maxBlock);

    if ((channels != 1 && channels != 2) || maximumResponseLength > maximumLength)
        return false;

    mono = channels == 1;

    // The plan: one partition each of 128, 256, 512 and 1024 samples, then 2048-sample partitions
    // for the rest, each level only when the longest response reaches it.
    levels = 0;
    plan = {};
    for (std::int32_t p = headLength; p < tailPartitionLength; p *= 2)
        if (maximumResponseLength > p)
            plan[static_cast<std::size_t> (levels++)] = { p, 1, p, 2 * p };
    if (maximumResponseLength > tailPartitionLength)
        plan[static_cast<std::size_t> (levels++)] = { tailPartitionLength,
                                                      std::max (1, (maximumResponseLength - 1) / tailPartitionLength),
                                                      tailPartitionLength, 2 * tailPartitionLength };
    if (coveredLength() < maximumResponseLength)
    {
        levels = -1;
        return false;
    }

    configuredCrossfadeLength = std::max (1, crossfade);

    try
    {
        std::size_t largestFft = 1;
        for (std::int32_t j = 0; j < levels; ++j)
            largestFft = std::max (largestFft, static_cast<std::size_t> (plan[static_cast<std::size_t> (j)].fftLength));

        accumulator.assign (largestFft, 0.0f);
        inverseScratch.assign (largestFft, 0.0f);
        stagingScratch.assign (largestFft, 0.0f);
        mixScratch.assign (chunkLength, 0.0f);
        for (auto& line : headLines)
            line.fill (0.0f);

        for (std::int32_t j = 0; j < maximumLevels; ++j)
        {
            auto& level = levelState[static_cast<std::size_t> (j)];
            level.position = 0;
            level.writeIndex = 0;

            if (j >= levels)
            {
                level.fft.release();
                level.stagingFft.release();
                for (auto& v : level.timeBuffer)
                    releaseMemory (v);
                for (auto& v : level.history)
                    releaseMemory (v);
                continue;
            }

            const auto& row = plan[static_cast<std::size_t> (j)];
            if (! level.fft.init (row.fftLength) || ! level.stagingFft.init (row.fftLength))
                return false;

            for (int c = 0; c < 2; ++c)
            {
                if (c < channels)
                {
                    level.timeBuffer[c].assign (static_cast<std::size_t> (row.fftLength), 0.0f);
                    level.history[c].assign (static_cast<std::size_t> (row.partitionCount) * static_cast<std::size_t> (row.fftLength), 0.0f);
                }
                else
                {
                    releaseMemory (level.timeBuffer[c]);
                    releaseMemory (level.history[c]);
                }
            }
        }

        for (auto& slot : slots)
        {
            slot.pathCount = 0;
            for (auto& path : slot.paths)
            {
                path.headTapsReversed.fill (0.0f);
                path.partitionsInUse.fill (0);
                for (auto& spectra : path.partitionSpectra)
                    releaseMemory (spectra);
            }
            for (std::int32_t j = 0; j < maximumLevels; ++j)
                for (auto& out : slot.outputs[static_cast<std::size_t> (j)])
                {
                    if (j < levels)
                        out.assign (static_cast<std::size_t> (plan[static_cast<std::size_t> (j)].partitionLength), 0.0f);
                    else
                        releaseMemory (out);
                }
        }

        // The tail is spread only where it pays: many partitions (stereo counts four times, as
        // the prepared worst case of a stereo response).
        tailLevel = -1;
        if (tailSpreading && levels > 0)
        {
            const auto& last = plan[static_cast<std::size_t> (levels - 1)];
            if (last.partitionCount >= 2 && (last.partitionCount - 1) * (mono ? 1 : 4) >= minimumSpreadWork)
                tailLevel = levels - 1;
        }

        const std::size_t tailFft = tailLevel >= 0 ? static_cast<std::size_t> (plan[static_cast<std::size_t> (tailLevel)].fftLength) : 0;
        auto sizeAccumulators = [&] (std::array<AlignedFloats, 2>& pair) {
            for (int c = 0; c < 2; ++c)
            {
                if (tailFft > 0 && c < channels)
                    pair[c].assign (tailFft, 0.0f);
                else
                    releaseMemory (pair[c]);
            }
        };
        sizeAccumulators (tailAccumulators[0]);
        sizeAccumulators (tailAccumulators[1]);
        sizeAccumulators (primingAccumulators);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    spreadPartitions = {};
    spreadDone = {};
    spreadRemainder = {};
    primingDone = primingRemainder = primingHistoryIndex = primingCountdown = 0;
    priming = false;
    newSlotTailRunning = false;
    fresh = true;
    activeSlot = 0;
    crossfadePosition = 0;
    crossfadeLength = configuredCrossfadeLength;
    state.store (steady, std::memory_order_release);
    prepared = true;
    return true;
}

void PartitionedConvolver::setImpulseResponse (const float* samples, std::int32_t count, double sourceRate)
{
    if (samples == nullptr || count < 1)
        return;

    std::vector<float> response;
    const bool otherRate = sourceRate >= 8000.0 && std::isfinite (sourceRate)
                           && std::abs (sourceRate - sampleRate) > std::max (sourceRate, sampleRate) * 1e-6;
    if (otherRate)
    {
        response = resampleWindowedSinc (samples, count, sourceRate, sampleRate, ResampleSpec { 32, 8.0, 0.95 });
        if (response.empty())
            return;

        // More samples per second would raise the response's level; this keeps its gain.
        const auto gain = static_cast<float> (sourceRate / sampleRate);
        for (auto& s : response)
            s *= gain;
    }
    else
    {
        response.assign (samples, samples + count);
    }

    stagedChannels.clear();
    stagedChannels.push_back (std::move (response));
    stagedChannelCount = 1;
    stagedLength = static_cast<std::int32_t> (stagedChannels.front().size());
    pending = true;

    finishPendingIr();
}

bool PartitionedConvolver::finishPendingIr()
{
    if (! pending)
        return true;
    if (! prepared)
        return false;

    // The idle slot is ours only while no switch is requested or running; the acquire pairs with
    // the audio thread's release at the end of a crossfade, after it wrote the active slot.
    if (state.load (std::memory_order_acquire) != steady)
        return false;

    auto& slot = slots[static_cast<std::size_t> (1 - activeSlot)];
    const std::int32_t pathCount = mono ? 1 : 2;
    const float* samples = stagedChannels.front().data();

    try
    {
        for (std::int32_t p = 0; p < pathCount; ++p)
            sizePathSpectra (slot.paths[static_cast<std::size_t> (p)], stagedLength);
    }
    catch (const std::bad_alloc&)
    {
        return false; // stays pending; the selection sync tries again
    }

    slot.pathCount = pathCount;
    for (std::int32_t p = 0; p < pathCount; ++p)
        loadPath (slot.paths[static_cast<std::size_t> (p)], samples, stagedLength);

    state.store (switchRequested, std::memory_order_release);
    pending = false;
    stagedChannels.clear();
    return true;
}

void PartitionedConvolver::sizePathSpectra (Path& path, std::int32_t length)
{
    for (std::int32_t j = 0; j < levels; ++j)
    {
        const auto& row = plan[static_cast<std::size_t> (j)];
        const std::int64_t reach = static_cast<std::int64_t> (length) - row.firstTap;
        const std::int32_t used = reach > 0
                                      ? static_cast<std::int32_t> (std::min<std::int64_t> ((reach + row.partitionLength - 1) / row.partitionLength,
                                                                                           row.partitionCount))
                                      : 0;
        path.partitionSpectra[static_cast<std::size_t> (j)].resize (static_cast<std::size_t> (used) * static_cast<std::size_t> (row.fftLength));
        path.partitionsInUse[static_cast<std::size_t> (j)] = used;
    }
}

void PartitionedConvolver::loadPath (Path& path, const float* samples, std::int32_t length)
{
    for (std::int32_t k = 0; k < headLength; ++k)
        path.headTapsReversed[static_cast<std::size_t> (headLength - 1 - k)] = k < length ? samples[k] : 0.0f;

    for (std::int32_t j = 0; j < levels; ++j)
    {
        const auto& row = plan[static_cast<std::size_t> (j)];
        auto& fft = levelState[static_cast<std::size_t> (j)].stagingFft;
        float* spectra = path.partitionSpectra[static_cast<std::size_t> (j)].data();

        for (std::int32_t k = 0; k < path.partitionsInUse[static_cast<std::size_t> (j)]; ++k)
        {
            // The partition, zero-padded to twice its length, so that the product with a window
            // of two input blocks is a linear convolution in its second half.
            std::fill_n (stagingScratch.data(), row.fftLength, 0.0f);
            const std::int64_t start = row.firstTap + static_cast<std::int64_t> (k) * row.partitionLength;
            const std::int64_t available = std::min<std::int64_t> (row.partitionLength, length - start);
            std::copy_n (samples + start, available, stagingScratch.data());
            fft.forward (stagingScratch.data(), spectra + static_cast<std::size_t> (k) * static_cast<std::size_t> (row.fftLength));
        }
    }
}
} // namespace kestruneamp
