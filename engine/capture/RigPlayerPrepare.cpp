#include "capture/MinimumPhaseFir.h"
#include "capture/RigPlayer.h"

#include <algorithm>
#include <cmath>

// Preparing the rig player for the host, its reset, and the slots' delays after a rate change:
// any thread, with the audio stopped, under the message side's lock.
namespace wendmark::rigplayer
{
namespace
{
constexpr double highestRate = 3'000'000.0;
} // namespace

void RigPlayer::prepare (double sampleRate, int maxBlockSize, int channelCount)
{
    const MessageSideLock guard (messageSide);
    host.prepared = false;
    const double hostRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    host.hostRate = hostRate;
    host.maxBlock = std::max (1, maxBlockSize);
    host.channels = channelCount;
    const int maxBlock = host.maxBlock;
    const int channels = host.channels;
    host.crossfadeSamples = std::max<std::int64_t> (1, std::llround (0.015 * hostRate));
    unitFilters.highPass.clearState();
    unitFilters.lowPass.clearState();
    unitFilters.dirty = true;
    if (channels != 1 && channels != 2)
        return;

    slots.parkHold = std::llround (2.0 * hostRate);
    // The stages' retire lists are left to the message thread's next garbage collection.
    for (auto& stage : stages)
        stage.prepare (hostRate, maxBlock, channels);

    if (hostRate > highestRate)
        return;
    for (auto& convolver : convolvers)
        if (! convolver.prepare (hostRate, maxBlock, channels, minimumPhaseFirLength, static_cast<std::int32_t> (host.crossfadeSamples)))
            return;

    dry.length = static_cast<std::int32_t> (std::max (1L, nam::NamStage::maxLatencySamples (hostRate))) + 1;
    dry.ring.assign (static_cast<std::size_t> (channels) * static_cast<std::size_t> (dry.length), 0.0f);
    dry.write = 0;
    delayRamp = std::max (1, static_cast<std::int32_t> (0.01 * hostRate));
    fade.length = std::max (1, static_cast<std::int32_t> (0.005 * hostRate));
    clean.prepare (maxBlock, channels, hostRate);
    for (auto* buffers : { &dryCopy, &slotOne, &silence })
        for (auto& buffer : *buffers)
            buffer.assign (static_cast<std::size_t> (maxBlock), 0.0f);

    for (auto& runner : bandRunners)
        runner.prepare (hostRate);
    reset();

    const auto& levels = cells.levels;
    gains.input.snap (levels.inputLevel.load());
    gains.output.snap (levels.outputLevel.load());
    gains.position.snap (levels.positionTrim.load());
    gains.blendDry.snap (levels.blendDryGain.load());
    gains.blendWet.snap (levels.blendWetGain.load());
    for (std::size_t s = 0; s < 2; ++s)
        gains.capture[s].snap (levels.captureTrimOn.load() ? levels.captureTrim[s].load() : 1.0f);

    clean.configure();
    host.prepared = true;
    if (applied.active)
        rebuildFilters();
    updateDelays();
    // Also without a unit: the audio thread then finds a table (16 entries) from its first block.
    rebuildDelayTable();
}

void RigPlayer::reset() noexcept
{
    for (auto& line : slotDelays)
        line.settle();
    for (auto& runner : bandRunners)
        runner.reset();
    lastChannels = 0;
    clean.reset();
    std::fill (dry.ring.begin(), dry.ring.end(), 0.0f);
    dry.write = 0;
    fade.lastOutput = {};
    fade.from = {};
    fade.left = 0;
    for (auto* buffers : { &dryCopy, &slotOne, &silence })
        for (auto& buffer : *buffers)
            std::fill (buffer.begin(), buffer.end(), 0.0f);
}

std::int64_t RigPlayer::warmupLength (const nam::NamStage& stage) const noexcept
{
    const auto prewarm = stage.prewarmSamples();
    if (prewarm < 1)
        return 0;
    const double hostRate = host.hostRate;
    const double modelRate = nam::NamStage::rateMatch (hostRate, stage.modelSampleRate()).modelRate;
    const double ratio = hostRate > 0.0 && modelRate > 0.0 ? hostRate / modelRate : 1.0;
    return static_cast<std::int64_t> (std::ceil (prewarm * ratio)) + stage.latencySamples() + host.maxBlock;
}

void RigPlayer::updateDelays()
{
    const MessageSideLock guard (messageSide);
    const double r = host.previousRate > 0.0 ? host.hostRate / host.previousRate : 1.0;
    host.previousRate = host.hostRate;
    if (! applied.active)
        return;

    publishSlotDelays();
    if (! cells.resetRequested.load())
    {
        for (std::size_t s = 0; s < 2; ++s)
        {
            auto& slot = slots.slots[s];
            if (slot.model == 0)
                continue;
            const auto& stage = *cells.live[s].load();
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
            auto& line = clean.delayLine (static_cast<int> (s));
            line.target = line.current = line.previous = d;
            line.rampPos = line.rampLen = 0;
        }
    }

    auto& install = cells.install;
    if (install.pending.load())
    {
        const auto& stage = *cells.live[static_cast<std::size_t> (install.slot.load() & 1)].load();
        install.prewarm.store (warmupLength (stage));
        install.delay.store (static_cast<std::int32_t> (delayOfModel (install.model.load(), stage)));
    }
}
} // namespace wendmark::rigplayer
