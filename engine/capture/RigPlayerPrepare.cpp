#include "capture/RigPlayer.h"

#include <algorithm>
#include <cmath>

// Preparing the rig player for the host, its reset, and the slots' delays after a rate change:
// message thread, with the audio stopped.
namespace wendmark::rigplayer
{
namespace
{
constexpr double highestRate = 3'000'000.0;
} // namespace

void RigPlayer::prepare (double sampleRate, int maxBlockSize, int channelCount)
{
    prepared = false;
    hostRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    maxBlock = std::max (1, maxBlockSize);
    channels = channelCount;
    crossfadeSamples = std::max<std::int64_t> (1, std::llround (0.015 * hostRate));
    highPassChain.clearState();
    lowPassChain.clearState();
    filterDirty = true;
    if (channels != 1 && channels != 2)
        return;

    parkHold = std::llround (2.0 * hostRate);
    slotStates.parkHold = parkHold;
    for (auto& stage : stages)
    {
        stage.prepare (hostRate, maxBlock, channels);
        stage.collectGarbage();
    }

    if (hostRate > highestRate)
        return;
    for (auto& convolver : convolvers)
        if (! convolver.prepare (hostRate, maxBlock, channels, firLength, static_cast<std::int32_t> (crossfadeSamples)))
            return;

    dryLength = static_cast<std::int32_t> (std::max (1L, nam::NamStage::maxLatencySamples (hostRate))) + 1;
    dryRing.assign (static_cast<std::size_t> (channels) * static_cast<std::size_t> (dryLength), 0.0f);
    dryWrite = 0;
    delayRamp = std::max (1, static_cast<std::int32_t> (0.01 * hostRate));
    fadeOutLength = std::max (1, static_cast<std::int32_t> (0.005 * hostRate));
    cleanBlend.prepare (maxBlock, channels, hostRate);
    for (auto* buffers : { &dryCopy, &slotOne, &silence })
        for (auto& buffer : *buffers)
            buffer.assign (static_cast<std::size_t> (maxBlock), 0.0f);

    for (auto& runner : bandRunners)
        runner.prepare (hostRate);
    reset();

    gains.input.snap (inputLevel.load());
    gains.output.snap (outputLevel.load());
    gains.position.snap (positionTrim.load());
    gains.blendDry.snap (blendDryGain.load());
    gains.blendWet.snap (blendWetGain.load());
    for (std::size_t s = 0; s < 2; ++s)
        gains.capture[s].snap (captureTrimOn.load() ? captureTrim[s].load() : 1.0f);

    cleanBlend.configure();
    prepared = true;
    if (active)
        rebuildFilters();
    updateDelays();
    if (active)
        rebuildDelayTable();
}

void RigPlayer::reset() noexcept
{
    for (auto& line : slotDelays)
        line.settle();
    for (auto& runner : bandRunners)
        runner.reset();
    lastChannels = 0;
    cleanBlend.reset();
    std::fill (dryRing.begin(), dryRing.end(), 0.0f);
    dryWrite = 0;
    lastOutput = {};
    fadeFrom = {};
    fadeLeft = 0;
    for (auto* buffers : { &dryCopy, &slotOne, &silence })
        for (auto& buffer : *buffers)
            std::fill (buffer.begin(), buffer.end(), 0.0f);
}

std::int64_t RigPlayer::warmupLength (const nam::NamStage& stage) const noexcept
{
    const auto prewarm = stage.prewarmSamples();
    if (prewarm < 1)
        return 0;
    const double modelRate = nam::NamStage::rateMatch (hostRate, stage.modelSampleRate()).modelRate;
    const double ratio = hostRate > 0.0 && modelRate > 0.0 ? hostRate / modelRate : 1.0;
    return static_cast<std::int64_t> (std::ceil (prewarm * ratio)) + stage.latencySamples() + maxBlock;
}

void RigPlayer::updateDelays()
{
    const double r = previousRate > 0.0 ? hostRate / previousRate : 1.0;
    previousRate = hostRate;
    if (! active)
        return;

    publishSlotDelays();
    if (! resetRequested.load())
    {
        for (std::size_t s = 0; s < 2; ++s)
        {
            auto& slot = slotStates.slots[s];
            if (slot.model == 0)
                continue;
            const auto& stage = *live[s].load();
            const auto p = warmupLength (stage);
            const bool warm = slot.run >= slot.prewarm;
            slot.prewarm = std::max<std::int64_t> (p, 0);
            slot.run = warm ? p : 0;
            if (r > 0.0 && r < 1e9)
                slot.idle = std::llround (static_cast<double> (slot.idle) * r);

            const auto d = static_cast<std::int32_t> (delayOfModel (slot.model, stage));
            appliedDelay[s] = static_cast<std::uint32_t> (d);
            slotDelays[s].target = slotDelays[s].current = slotDelays[s].previous = d;
            slotDelays[s].rampPos = slotDelays[s].rampLen = 0;
            auto& clean = cleanBlend.delayLine (static_cast<int> (s));
            clean.target = clean.current = clean.previous = d;
            clean.rampPos = clean.rampLen = 0;
        }
    }

    if (installPending.load())
    {
        const auto& stage = *live[static_cast<std::size_t> (installSlot.load() & 1)].load();
        installPrewarm.store (warmupLength (stage));
        installDelay.store (static_cast<std::int32_t> (delayOfModel (installModel.load(), stage)));
    }
}
} // namespace wendmark::rigplayer
