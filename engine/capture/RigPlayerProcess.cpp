#include "capture/RigPlayer.h"

#include <algorithm>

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
    processCount.fetch_add (1);
    if (numChannels < 0 || numSamples <= 0 || channelData == nullptr || ! prepared || numChannels > channels)
        return;

    // A channel the host stopped passing keeps no history that would play when it returns.
    for (int c = numChannels; c < std::min (lastChannels, 2); ++c)
    {
        for (auto& line : slotDelays)
            line.clearChannel (c);
        if (cleanBlend.isActive())
            cleanBlend.clearChannel (c);
        lastOutput[static_cast<std::size_t> (c)] = 0.0f;
        fadeFrom[static_cast<std::size_t> (c)] = 0.0f;
    }
    lastChannels = numChannels;

    for (int offset = 0; offset < numSamples;)
    {
        const int n = std::min (numSamples - offset, maxBlock);
        processChunk (channelData, numChannels, offset, n);
        offset += n;
    }
}

void RigPlayer::processChunk (float* const* host, int numChannels, int offset, int n) noexcept
{
    const double fs = hostRate;
    std::array<float*, 2> ch {};
    for (int c = 0; c < channels; ++c)
    {
        const auto i = static_cast<std::size_t> (c);
        if (c < numChannels && host[c] != nullptr)
        {
            ch[i] = host[c] + offset;
        }
        else
        {
            ch[i] = silence[i].data();
            std::fill (ch[i], ch[i] + n, 0.0f);
        }
    }
    float* const* chans = ch.data();

    bandRunners[pre].takeFrom (bandMailboxes[pre]);
    bandRunners[post].takeFrom (bandMailboxes[post]);

    applyGain (gains.input.step (inputLevel.load (std::memory_order_relaxed), n, fs), chans, numChannels, n);
    redesignUnitFilters();
    runUnitFilters (preFilters, chans, numChannels, n);

    for (int c = 0; c < channels; ++c)
        std::copy (ch[static_cast<std::size_t> (c)], ch[static_cast<std::size_t> (c)] + n, dryCopy[static_cast<std::size_t> (c)].data());
    delayDryCopy (n);

    const bool resetNow = resetRequested.exchange (false);
    if (resetNow)
    {
        if (cleanBlend.isActive())
            cleanBlend.reset();
        fadeFrom = lastOutput;
        fadeLeft = fadeOutLength;
    }
    const std::array<const float*, 2> dry { dryCopy[0].data(), dryCopy[1].data() };
    cleanBlend.startAndWrite (dry.data(), n);

    bandRunners[pre].run (chans, channels, n);
    if (! preCurveBypass.load (std::memory_order_relaxed))
        convolvers[0].process (chans, channels, n);
    applyGain (gains.position.step (positionTrim.load (std::memory_order_relaxed), n, fs), chans, numChannels, n);

    if (resetNow)
        slotStates.clear();
    if (const auto failed = loadFailed.exchange (0); failed == 1 || failed == 2)
        slotStates.fail (failed - 1);
    takeInstall();

    const auto step = slotStates.advance (modelA.load (std::memory_order_relaxed), modelB.load (std::memory_order_relaxed),
                                          static_cast<double> (position.load (std::memory_order_relaxed)), n);
    parkSlots (step.mix);
    updateSlotDelay (0, step.mix);
    updateSlotDelay (1, step.mix);
    shownMix.store (static_cast<float> (slotStates.mix), std::memory_order_relaxed);

    playSlots (chans, numChannels, n, step.mix);

    if (step.request.slot >= 0)
    {
        std::uint64_t idle = 0;
        loadRequest.compare_exchange_strong (idle, (step.request.model << 1) | static_cast<std::uint64_t> (step.request.slot));
    }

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

    if (cleanBlend.isActive())
    {
        const auto& slots = slotStates.slots;
        cleanBlend.alignSlots (liveDelayTable.load(), { slots[0].model, slots[1].model }, step.mix, numChannels, n);
    }

    bandRunners[post].run (chans, channels, n);
    if (! postCurveBypass.load (std::memory_order_relaxed))
        convolvers[1].process (chans, channels, n);
    if (blendOn.load (std::memory_order_relaxed))
        blendUnit (chans, n);
    if (cleanBlend.isActive())
        cleanBlend.crossover (chans, n);
    runUnitFilters (postFilters, chans, numChannels, n);
    applyGain (gains.output.step (outputLevel.load (std::memory_order_relaxed), n, fs), chans, numChannels, n);
    fadeOut (chans, numChannels, n);
}

void RigPlayer::fadeOut (float* const* channelData, int numChannels, int n) noexcept
{
    const int count = std::min (numChannels, 2);
    if (fadeLeft > 0)
    {
        const int m = std::min (n, fadeLeft);
        const float slope = 1.0f / static_cast<float> (fadeOutLength);
        for (int c = 0; c < count; ++c)
        {
            const float from = fadeFrom[static_cast<std::size_t> (c)];
            for (int k = 0; k < m; ++k)
                channelData[c][k] += from * static_cast<float> (fadeLeft - k - 1) * slope;
        }
        fadeLeft -= m;
    }
    for (int c = 0; c < count; ++c)
        lastOutput[static_cast<std::size_t> (c)] = channelData[c][n - 1];
}

void RigPlayer::applyGain (const GainStep& gain, float* const* channelData, int count, int n) noexcept
{
    for (int c = 0; c < count; ++c)
        gain.apply (channelData[c], n);
}

void RigPlayer::redesignUnitFilters() noexcept
{
    const auto version = filterVersion.load();
    if (version == filterSeen && ! filterDirty)
        return;
    filterSeen = version;
    filterDirty = false;

    const auto design = [this] (BiquadChain& chain, bool highPass, const std::atomic<std::int32_t>& order,
                                const std::atomic<double>& hz, const std::atomic<std::int32_t>& place) {
        designButterworth (chain, highPass, order.load (std::memory_order_relaxed), hz.load (std::memory_order_relaxed), hostRate);
        const auto next = chain.count > 0 ? place.load (std::memory_order_relaxed) : 0;
        if (chain.place == 0 && next != 0)
            chain.clearState();
        chain.place = next;
    };
    design (highPassChain, true, highPassOrder, highPassHz, highPassPlace);
    design (lowPassChain, false, lowPassOrder, lowPassHz, lowPassPlace);
}

void RigPlayer::runUnitFilters (int placement, float* const* channelData, int numChannels, int n) noexcept
{
    if (numChannels <= 0 || n <= 0)
        return;
    if (highPassChain.place == placement)
    {
        highPassChain.run (0, channelData[0], n);
        if (numChannels != 1)
            highPassChain.run (1, channelData[1], n);
    }
    if (lowPassChain.place == placement)
        for (int c = 0; c < std::min (numChannels, 2); ++c)
            lowPassChain.run (c, channelData[c], n);
}

void RigPlayer::delayDryCopy (int n) noexcept
{
    // The dry copy plays in time with the slower of the two live models.
    const auto latency = std::max (live[0].load()->latencySamples(), live[1].load()->latencySamples());
    const auto d = std::clamp<std::int32_t> (latency, 0, dryLength - 1);
    int write = dryWrite;
    for (int c = 0; c < channels; ++c)
    {
        float* ring = dryRing.data() + static_cast<std::size_t> (c) * static_cast<std::size_t> (dryLength);
        float* x = dryCopy[static_cast<std::size_t> (c)].data();
        write = dryWrite;
        int read = write - d < 0 ? write - d + dryLength : write - d;
        for (int k = 0; k < n; ++k)
        {
            ring[write] = x[k];
            x[k] = ring[read];
            if (++write == dryLength)
                write = 0;
            if (++read == dryLength)
                read = 0;
        }
    }
    dryWrite = write;
}

void RigPlayer::takeInstall() noexcept
{
    if (! installPending.exchange (false))
        return;
    const auto slotWord = installSlot.load (std::memory_order_relaxed);
    const auto s = static_cast<std::size_t> (slotWord & 1);
    const auto model = installModel.load (std::memory_order_relaxed);
    const auto delay = installDelay.load (std::memory_order_relaxed);
    const auto d = clampDelay (delay);
    appliedDelay[s] = static_cast<std::uint32_t> (delay);
    slotDelay[s].store ((model << 32) | d, std::memory_order_relaxed);
    slotDelays[s].setNow (static_cast<std::int32_t> (d));
    cleanBlend.delayLine (static_cast<int> (s)).setNow (static_cast<std::int32_t> (d));
    if (slotWord == 0 || slotWord == 1)
        slotStates.install (slotWord, model, installPrewarm.load (std::memory_order_relaxed));
}

void RigPlayer::parkSlots (const SlotMixStep& step) noexcept
{
    const std::array<bool, 2> parked { step.parked0, step.parked1 };
    for (std::size_t s = 0; s < 2; ++s)
    {
        // A parked slot forgets what it played, so that it restarts from silence.
        if (parked[s] && ! slotStates.parkSeen[s])
        {
            slotDelays[s].settle();
            cleanBlend.delayLine (static_cast<int> (s)).settle();
        }
        slotStates.parkSeen[s] = parked[s];
    }
}

void RigPlayer::updateSlotDelay (int slot, const SlotMixStep& step) noexcept
{
    const auto s = static_cast<std::size_t> (slot);
    const auto word = slotDelay[s].load (std::memory_order_relaxed);
    const auto low = static_cast<std::uint32_t> (word & 0xffffffffu);
    if (low == appliedDelay[s])
        return;
    const auto d = static_cast<std::int32_t> (clampDelay (low));
    const bool silent = slot == 0 ? step.mixFrom >= 1.0 && step.mixTo >= 1.0 : step.mixFrom <= 0.0 && step.mixTo <= 0.0;
    const auto model = slotStates.slots[s].model;
    if (silent)
    {
        appliedDelay[s] = low;
        slotDelays[s].setNow (d);
        cleanBlend.delayLine (slot).setNow (d);
    }
    else if (model != 0 && model == (word >> 32))
    {
        appliedDelay[s] = low;
        slotDelays[s].glideTo (d, delayRamp);
        cleanBlend.delayLine (slot).glideTo (d, delayRamp);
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
    const bool trimOn = captureTrimOn.load (std::memory_order_relaxed);
    const bool loudness = loudnessOn.load (std::memory_order_relaxed);
    for (std::size_t s = 0; s < 2; ++s)
        if (activeSlot[s])
            applyGain (gains.capture[s].step (trimOn ? captureTrim[s].load (std::memory_order_relaxed) : 1.0f, n, hostRate), buffers[s],
                       numChannels, n);
    for (std::size_t s = 0; s < 2; ++s)
        live[s].load()->process (buffers[s], activeSlot[s] ? numChannels : 0, n, loudness);
}

void RigPlayer::blendUnit (float* const* channelData, int n) noexcept
{
    std::array<float*, 2> dry { dryCopy[0].data(), dryCopy[1].data() };
    if (! blendFilterBypass.load (std::memory_order_relaxed))
        convolvers[2].process (dry.data(), channels, n);

    const auto dryGain = gains.blendDry.step (blendDryGain.load (std::memory_order_relaxed), n, hostRate);
    const auto wetGain = gains.blendWet.step (blendWetGain.load (std::memory_order_relaxed), n, hostRate);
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
        blend (channelData[c], dry[static_cast<std::size_t> (c)]);
        if (cleanBlend.isActive())
            blend (cleanBlend.output (c), dry[static_cast<std::size_t> (c)]);
    }
}
} // namespace wendmark::rigplayer
