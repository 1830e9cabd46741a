#include "capture/RigPlayer.h"

#include <algorithm>
#include <cmath>

// The rig player's audio thread: one process call cut into chunks of at most the prepared block,
// each running the unit's input level and filters, the dry copy, the pre sections, the two model
// slots with their state machine, delays and mix, the post sections, the unit blend, the clean
// blend, the post filters and the output level.
namespace wendmark::rigplayer
{
namespace
{
constexpr int preFilters = 1;
constexpr int postFilters = 2;

std::uint32_t clampDelay (std::int64_t d) { return static_cast<std::uint32_t> (std::clamp<std::int64_t> (d, 0, DelayLine::length)); }
} // namespace

void RigPlayer::process (float* const* channelData, int numChannels, int numSamples) noexcept
{
    cells.processCount.fetch_add (1);
    if (numChannels < 0 || numSamples <= 0 || channelData == nullptr || ! host.prepared || numChannels > host.channels)
        return;

    // A channel the host stopped passing keeps no history that would play when it returns.
    for (int c = numChannels; c < std::min (lastChannels, 2); ++c)
    {
        for (auto& line : slotDelays)
            line.clearChannel (c);
        if (clean.isActive())
            clean.clearChannel (c);
        fade.lastOutput[static_cast<std::size_t> (c)] = 0.0f;
        fade.from[static_cast<std::size_t> (c)] = 0.0f;
    }
    lastChannels = numChannels;

    for (int offset = 0; offset < numSamples;)
    {
        const int n = std::min (numSamples - offset, host.maxBlock);
        processChunk (channelData, numChannels, offset, n);
        offset += n;
    }
}

void RigPlayer::idle() noexcept
{
    cells.processCount.fetch_add (1);
    const bool loudness = cells.levels.loudnessOn.load (std::memory_order_relaxed);
    for (auto& live : cells.live)
        live.load()->process (nullptr, 0, 0, loudness);
}

bool RigPlayer::settled() const noexcept
{
    if (! host.prepared)
        return true;
    const auto& wanted = cells.wanted;
    const std::array<std::uint64_t, 2> models { wanted.modelA.load (std::memory_order_relaxed), wanted.modelB.load (std::memory_order_relaxed) };
    const double position = std::clamp (static_cast<double> (wanted.position.load (std::memory_order_relaxed)), 0.0, 1.0);
    const auto& held = slots.slots;
    const std::array<double, 2> heardWeight { 1.0 - slots.mix, slots.mix };
    const std::array<double, 2> wantedWeight { 1.0 - position, position };
    constexpr double tolerance = 1.0e-9;

    // By model, not by slot: a capture wanted in both slots plays as well from either.
    const auto heardOf = [&] (std::uint64_t model) {
        return (held[0].model == model ? heardWeight[0] : 0.0) + (held[1].model == model ? heardWeight[1] : 0.0);
    };
    const auto wantedOf = [&] (std::uint64_t model) {
        return (models[0] == model ? wantedWeight[0] : 0.0) + (models[1] == model ? wantedWeight[1] : 0.0);
    };
    bool heard = false;
    for (std::size_t s = 0; s < 2; ++s)
    {
        const auto model = models[s];
        if (wantedWeight[s] <= tolerance || model == 0)
            continue;
        // A capture that failed to load is never heard: what the slots hold then is all there is.
        if ((held[0].failed == model || held[1].failed == model) && held[0].model != model && held[1].model != model)
            return ! held[0].pending && ! held[1].pending;
        if (std::abs (heardOf (model) - wantedOf (model)) > tolerance)
            return false;
        heard = true;
    }
    if (! heard)
        return true;
    for (std::size_t s = 0; s < 2; ++s)
        if (heardWeight[s] > tolerance && (held[s].pending || held[s].run < held[s].prewarm || wantedOf (held[s].model) <= tolerance))
            return false;
    return slots.level > 1.0 - tolerance;
}

void RigPlayer::processChunk (float* const* hostChannels, int numChannels, int offset, int n) noexcept
{
    const double fs = host.hostRate;
    const int channels = host.channels;
    const auto& levels = cells.levels;
    const auto& filters = cells.filters;
    std::array<float*, 2> ch {};
    for (int c = 0; c < channels; ++c)
    {
        const auto i = static_cast<std::size_t> (c);
        if (c < numChannels && hostChannels[c] != nullptr)
        {
            ch[i] = hostChannels[c] + offset;
        }
        else
        {
            ch[i] = silence[i].data();
            std::fill (ch[i], ch[i] + n, 0.0f);
        }
    }
    float* const* chans = ch.data();

    bandRunners[pre].takeFrom (cells.bandMailboxes[pre]);
    bandRunners[post].takeFrom (cells.bandMailboxes[post]);

    applyGain (gains.input.step (levels.inputLevel.load (std::memory_order_relaxed), n, fs), chans, numChannels, n);
    redesignUnitFilters();
    runUnitFilters (preFilters, chans, numChannels, n);

    for (int c = 0; c < channels; ++c)
        std::copy (ch[static_cast<std::size_t> (c)], ch[static_cast<std::size_t> (c)] + n, dryCopy[static_cast<std::size_t> (c)].data());
    delayDryCopy (n);

    const bool resetNow = cells.resetRequested.exchange (false);
    if (resetNow)
    {
        if (clean.isActive())
            clean.reset();
        fade.from = fade.lastOutput;
        fade.left = fade.length;
    }
    const std::array<const float*, 2> dryChannels { dryCopy[0].data(), dryCopy[1].data() };
    clean.startAndWrite (dryChannels.data(), n);

    bandRunners[pre].run (chans, channels, n);
    if (! filters.curveBypass[pre].load (std::memory_order_relaxed))
        convolvers[0].process (chans, channels, n);
    applyGain (gains.position.step (levels.positionTrim.load (std::memory_order_relaxed), n, fs), chans, numChannels, n);

    if (resetNow)
        slots.clear();
    if (const auto failed = takeLoadFailed(); failed == 1 || failed == 2)
        slots.fail (failed - 1);
    takeInstall();

    const auto& wanted = cells.wanted;
    const auto step = slots.advance (wanted.modelA.load (std::memory_order_relaxed), wanted.modelB.load (std::memory_order_relaxed),
                                     static_cast<double> (wanted.position.load (std::memory_order_relaxed)), n);
    parkSlots (step.mix);
    updateSlotDelay (0, step.mix);
    updateSlotDelay (1, step.mix);
    cells.shownMix.store (static_cast<float> (slots.mix), std::memory_order_relaxed);

    playSlots (chans, numChannels, n, step.mix);

    if (step.request.slot >= 0)
        postLoadRequest (step.request.model, step.request.slot);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto i = static_cast<std::size_t> (c);
        if (c < 2 && ! step.mix.parked0)
            slotDelays[0].apply (c, ch[i], n);
        if (c < 2 && ! step.mix.parked1)
            slotDelays[1].apply (c, slotOne[i].data(), n);
        mixSlots (ch[i], slotOne[i].data(), n, step.mix);
    }
    for (auto& line : slotDelays)
        line.advance (n);

    if (clean.isActive())
    {
        const auto& states = slots.slots;
        clean.alignSlots (cells.liveDelayTable.load(), { states[0].model, states[1].model }, step.mix, numChannels, n);
    }

    bandRunners[post].run (chans, channels, n);
    if (! filters.curveBypass[post].load (std::memory_order_relaxed))
        convolvers[1].process (chans, channels, n);
    if (filters.blendOn.load (std::memory_order_relaxed))
        blendUnit (chans, n);
    if (clean.isActive())
        clean.crossover (chans, n);
    runUnitFilters (postFilters, chans, numChannels, n);
    applyGain (gains.output.step (levels.outputLevel.load (std::memory_order_relaxed), n, fs), chans, numChannels, n);
    fadeOut (chans, numChannels, n);
}

void RigPlayer::fadeOut (float* const* channelData, int numChannels, int n) noexcept
{
    const int count = std::min (numChannels, 2);
    if (fade.left > 0)
    {
        const int m = std::min (n, fade.left);
        const float slope = 1.0f / static_cast<float> (fade.length);
        for (int c = 0; c < count; ++c)
        {
            const float from = fade.from[static_cast<std::size_t> (c)];
            for (int k = 0; k < m; ++k)
                channelData[c][k] += from * static_cast<float> (fade.left - k - 1) * slope;
        }
        fade.left -= m;
    }
    for (int c = 0; c < count; ++c)
        fade.lastOutput[static_cast<std::size_t> (c)] = channelData[c][n - 1];
}

void RigPlayer::applyGain (const GainStep& gain, float* const* channelData, int count, int n) noexcept
{
    for (int c = 0; c < count; ++c)
        gain.apply (channelData[c], n);
}

void RigPlayer::redesignUnitFilters() noexcept
{
    const auto& filters = cells.filters;
    const auto version = filters.version.load();
    if (version == unitFilters.seen && ! unitFilters.dirty)
        return;
    unitFilters.seen = version;
    unitFilters.dirty = false;

    const auto design = [this] (BiquadChain& chain, bool highPass, const HandOver::Filters::Unit& cell) {
        designButterworth (chain, highPass, cell.order.load (std::memory_order_relaxed), cell.hz.load (std::memory_order_relaxed),
                           host.hostRate);
        const auto next = chain.count > 0 ? cell.place.load (std::memory_order_relaxed) : 0;
        if (chain.place == 0 && next != 0)
            chain.clearState();
        chain.place = next;
    };
    design (unitFilters.highPass, true, filters.highPass);
    design (unitFilters.lowPass, false, filters.lowPass);
}

void RigPlayer::runUnitFilters (int placement, float* const* channelData, int numChannels, int n) noexcept
{
    if (numChannels <= 0 || n <= 0)
        return;
    if (unitFilters.highPass.place == placement)
    {
        unitFilters.highPass.run (0, channelData[0], n);
        if (numChannels != 1)
            unitFilters.highPass.run (1, channelData[1], n);
    }
    if (unitFilters.lowPass.place == placement)
        for (int c = 0; c < std::min (numChannels, 2); ++c)
            unitFilters.lowPass.run (c, channelData[c], n);
}

void RigPlayer::delayDryCopy (int n) noexcept
{
    // The dry copy plays in time with the slower of the two live models.
    const auto latency = std::max (cells.live[0].load()->latencySamples(), cells.live[1].load()->latencySamples());
    const auto length = dry.length;
    const auto d = std::clamp<std::int32_t> (latency, 0, length - 1);
    int write = dry.write;
    for (int c = 0; c < host.channels; ++c)
    {
        float* ring = dry.ring.data() + static_cast<std::size_t> (c) * static_cast<std::size_t> (length);
        float* x = dryCopy[static_cast<std::size_t> (c)].data();
        write = dry.write;
        int read = write - d < 0 ? write - d + length : write - d;
        for (int k = 0; k < n; ++k)
        {
            ring[write] = x[k];
            x[k] = ring[read];
            if (++write == length)
                write = 0;
            if (++read == length)
                read = 0;
        }
    }
    dry.write = write;
}

void RigPlayer::takeInstall() noexcept
{
    if (! takePendingInstall())
        return;
    const auto& install = cells.install;
    const auto slotWord = install.slot.load (std::memory_order_relaxed);
    const auto s = static_cast<std::size_t> (slotWord & 1);
    const auto model = install.model.load (std::memory_order_relaxed);
    const auto delay = install.delay.load (std::memory_order_relaxed);
    const auto d = clampDelay (delay);
    appliedDelay[s] = static_cast<std::uint32_t> (delay);
    publishSlotDelay (static_cast<int> (s), model, d);
    slotDelays[s].setNow (static_cast<std::int32_t> (d));
    clean.delayLine (static_cast<int> (s)).setNow (static_cast<std::int32_t> (d));
    if (slotWord == 0 || slotWord == 1)
        slots.install (slotWord, model, install.prewarm.load (std::memory_order_relaxed));
}

bool RigPlayer::postLoadRequest (std::uint64_t model, int slot) noexcept
{
    std::uint64_t idle = 0;
    return cells.load.request.compare_exchange_strong (idle, (model << 1) | static_cast<std::uint64_t> (slot));
}

std::int32_t RigPlayer::takeLoadFailed() noexcept
{
    return cells.load.failed.exchange (0);
}

bool RigPlayer::takePendingInstall() noexcept
{
    return cells.install.pending.exchange (false);
}

void RigPlayer::parkSlots (const SlotMixStep& step) noexcept
{
    const std::array<bool, 2> parked { step.parked0, step.parked1 };
    for (std::size_t s = 0; s < 2; ++s)
    {
        // A parked slot forgets what it played, so that it restarts from silence.
        if (parked[s] && ! slots.parkSeen[s])
        {
            slotDelays[s].settle();
            clean.delayLine (static_cast<int> (s)).settle();
        }
        slots.parkSeen[s] = parked[s];
    }
}

void RigPlayer::updateSlotDelay (int slot, const SlotMixStep& step) noexcept
{
    const auto s = static_cast<std::size_t> (slot);
    const auto word = cells.wanted.slotDelay[s].load (std::memory_order_relaxed);
    const auto low = static_cast<std::uint32_t> (word & 0xffffffffu);
    if (low == appliedDelay[s])
        return;
    const auto d = static_cast<std::int32_t> (clampDelay (low));
    const bool silent = slot == 0 ? step.mixFrom >= 1.0 && step.mixTo >= 1.0 : step.mixFrom <= 0.0 && step.mixTo <= 0.0;
    const auto model = slots.slots[s].model;
    if (silent)
    {
        appliedDelay[s] = low;
        slotDelays[s].setNow (d);
        clean.delayLine (slot).setNow (d);
    }
    else if (model != 0 && model == (word >> 32))
    {
        appliedDelay[s] = low;
        slotDelays[s].glideTo (d, delayRamp);
        clean.delayLine (slot).glideTo (d, delayRamp);
    }
    // Otherwise the delay is for a model the slot does not hold yet: its install brings it.
}

void RigPlayer::playSlots (float* const* channelData, int numChannels, int n, const SlotMixStep& step) noexcept
{
    const std::array<bool, 2> activeSlot { ! step.parked0, ! step.parked1 };
    if (activeSlot[1])
        for (int c = 0; c < numChannels; ++c)
            std::copy (channelData[c], channelData[c] + n, slotOne[static_cast<std::size_t> (c)].data());

    std::array<float*, 2> one { slotOne[0].data(), slotOne[1].data() };
    const std::array<float* const*, 2> buffers { channelData, one.data() };
    const auto& levels = cells.levels;
    const bool trimOn = levels.captureTrimOn.load (std::memory_order_relaxed);
    const bool loudness = levels.loudnessOn.load (std::memory_order_relaxed);
    for (std::size_t s = 0; s < 2; ++s)
        if (activeSlot[s])
            applyGain (gains.capture[s].step (trimOn ? levels.captureTrim[s].load (std::memory_order_relaxed) : 1.0f, n, host.hostRate),
                       buffers[s], numChannels, n);
    for (std::size_t s = 0; s < 2; ++s)
        cells.live[s].load()->process (buffers[s], activeSlot[s] ? numChannels : 0, n, loudness);
}

void RigPlayer::blendUnit (float* const* channelData, int n) noexcept
{
    const int channels = host.channels;
    std::array<float*, 2> dryChannels { dryCopy[0].data(), dryCopy[1].data() };
    if (! cells.filters.blendFilterBypass.load (std::memory_order_relaxed))
        convolvers[2].process (dryChannels.data(), channels, n);

    const auto& levels = cells.levels;
    const auto dryGain = gains.blendDry.step (levels.blendDryGain.load (std::memory_order_relaxed), n, host.hostRate);
    const auto wetGain = gains.blendWet.step (levels.blendWetGain.load (std::memory_order_relaxed), n, host.hostRate);
    const float drySlope = (dryGain.to - dryGain.from) / static_cast<float> (n);
    const float wetSlope = (wetGain.to - wetGain.from) / static_cast<float> (n);
    const auto blend = [&] (float* x, const float* d) {
        for (int k = 0; k < n; ++k)
        {
            const auto step = static_cast<float> (k + 1);
            x[k] = (wetGain.from + step * wetSlope) * x[k] + (dryGain.from + step * drySlope) * d[k];
        }
    };
    for (int c = 0; c < channels; ++c)
    {
        blend (channelData[c], dryChannels[static_cast<std::size_t> (c)]);
        if (clean.isActive())
            blend (clean.output (c), dryChannels[static_cast<std::size_t> (c)]);
    }
}
} // namespace wendmark::rigplayer
