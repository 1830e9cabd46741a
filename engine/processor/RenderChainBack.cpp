// The render call's steps from the amp to the output: the amp stage with its bypass wire, the
// amp EQ, the late gate, the widening, the chorus, the delay and reverb wrappers, the cabinet with
// its cab_mix blend and drain, the limiter, the host bypass, the tuner mute and the final guard.
#include "RenderChain.h"

#include "AmpProcessor.h"
#include "chain/Rounding.h"
#include "chain/FloatTolerance.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
void copyChannels (const float* const* from, float* const* to, int count, int n) noexcept
{
    for (int c = 0; c < count; ++c)
        std::copy_n (from[c], n, to[c]);
}

bool fits (const juce::AudioBuffer<float>& buffer, int channels, int n) noexcept
{
    return channels <= buffer.getNumChannels() && n <= buffer.getNumSamples();
}
} // namespace

void RenderChain::feedTap (Tap tap, const float* samples, int n, int order) noexcept
{
    auto& t = (*spectrumTaps)[static_cast<std::size_t> (tap)];
    t.feed (samples, n);
    t.publish (order, rate);
}

void RenderChain::ReverbTaps::beforeReverb (const float* samples, int n) noexcept
{
    auto& tap = (*chain->spectrumTaps)[reverbInTap];
    if (samples != nullptr)
        tap.feed (samples, n);
    else
        tap.feedSilence (n);
    tap.publish (11, chain->rate);
}

void RenderChain::ReverbTaps::afterReverb (const float* wet, int n) noexcept
{
    chain->feedTap (reverbOutTap, wet, n, 11);
}

void RenderChain::runAmpAndEq (Call& call) noexcept
{
    const int n = call.n, front = call.front;
    float* const* ch = call.channels;
    const bool enabled = rowEnabled (BlockRow::amp);
    const auto ramp = blockRamps[BlockRow::amp].advance (enabled ? 1.0f : 0.0f, n);
    const bool runs = enabled || ramp.ramping;
    const bool fade = ramp.ramping && fits (dryBuffer, front, n);
    const int latency = processor.captured.liveLatencySamples();
    float* const* dry = dryBuffer.getArrayOfWritePointers();

    // The wire records every block, so its dry path is aligned with the amp whenever it is needed:
    // for the fade, and for a bypassed amp that keeps the amp's latency for the host.
    if (fade && latency > 0)
    {
        ampBypassWire.process (ch, dry, front, n, latency);
    }
    else if (fade)
    {
        copyChannels (ch, dry, front, n);
        ampBypassWire.process (ch, nullptr, front, n, 0);
    }
    else if (runs || latency <= 0)
    {
        ampBypassWire.process (ch, nullptr, front, n, 0);
    }
    else
    {
        ampBypassWire.process (ch, ch, front, n, latency);
    }

    const double ampStart = now();
    if (runs && front > 0)
    {
        // The scope copy never grows on the audio thread: a call longer than prepared skips it.
        const bool scope = n <= ampInputCopy.getNumSamples();
        if (scope)
            std::copy_n (ch[0], n, ampInputCopy.getWritePointer (0));

        const float wanted = captureInputGain.load (std::memory_order_relaxed);
        if (! nearlyEqual (appliedCaptureGain, wanted))
            rampGain (ch, front, n, appliedCaptureGain, wanted);
        appliedCaptureGain = wanted;

        boostGain.setTarget (decibelsToGainOrSilence (boostDb.load (std::memory_order_relaxed)));
        boostGain.apply (ch, front, n);
        processor.captured.player().process (ch, front, n);
        if (scope)
            ampScope->feed (ampInputCopy.getReadPointer (0), ch[0], n);
    }
    call.times[ampSlot] = now() - ampStart;

    const double eqStart = now();
    if (runs && front > 0)
    {
        const int order = spectrumOrderWanted.load (std::memory_order_relaxed);
        feedTap (ampBeforeEqTap, ch[0], n, order);
        ampEq.process (ch, front, n);
        if (fade)
            for (int c = 0; c < front; ++c)
                crossfade (dry[c], ch[c], n, ramp);
        feedTap (ampOutTap, ch[0], n, order);
    }
    if (call.bassChain && front > 0)
        subSonicFilters[3].process (ch, 1, n, subSonicSpec());
    call.times[ampEqSlot] = now() - eqStart;

    if (choiceIndex (value (processor.raw.rawGatePos, 0.0f), 1) != 0)
        gate.applyGain (ch, front, n);

    if (n > 0)
        for (int c = front; c < call.back; ++c)
            std::copy_n (ch[0], n, ch[c]);
}

void RenderChain::runChorus (Call& call) noexcept
{
    if (call.back <= 0 || processor.raw.rawChorus == nullptr)
        return;
    const double start = now();
    if (chorusReady)
    {
        refreshChorus();
        const bool ok = chorus.process (call.channels, call.back, call.n);
        chorusView.advance (chorus.isIdle(), ok ? call.n : 0, chorusView.viewOpen.load (std::memory_order_relaxed) && chorusAudible,
                            chorus.settings().mix, chorus.settings().rateHz);
        chorusRunning.store (! chorus.isIdle(), std::memory_order_relaxed);
    }
    call.times[chorusSlot] = now() - start;
}

void RenderChain::runTimeStage (Call& call, bool delayStage) noexcept
{
    const auto& raw = processor.raw;
    const int row = delayStage ? BlockRow::delay : BlockRow::reverb;
    TimeStageCall stage;
    stage.channels = call.channels;
    stage.count = call.back;
    stage.n = call.n;
    stage.switches = BlockSwitches::read (raw.rawBlockPresent[static_cast<std::size_t> (row)], raw.rawBlockOn[static_cast<std::size_t> (row)]);
    stage.mixAboveZero = value (delayStage ? raw.rawDelayMix : raw.rawReverbMix, 0.0f) > 0.0f;
    stage.blockActive = stage.switches.presentAndOn();
    stage.stageTime = &call.times[delayStage ? delaySlot : reverbSlot];
    stage.clock = stageClock;
    if (delayStage)
        runDelayStage (call.bassChain, tails, delay, stage);
    else
        runReverbStage (call.bassChain, tails, reverb, stage, call.bassChain ? nullptr : &reverbTaps);
}

void RenderChain::runCabinet (Call& call) noexcept
{
    const auto& raw = processor.raw;
    const int n = call.n, back = call.back;
    float* const* ch = call.channels;
    const double start = now();

    const bool enabled = rowEnabled (BlockRow::cabIr);
    const auto ramp = blockRamps[BlockRow::cabIr].advance (enabled ? 1.0f : 0.0f, n);
    const bool runs = enabled || ramp.ramping;

    const bool hasMix = raw.rawCabMix != nullptr;
    const float wantedDry = hasMix ? std::clamp ((100.0f - raw.rawCabMix->load (std::memory_order_relaxed)) / 100.0f, 0.0f, 1.0f) : 0.0f;
    const bool blend = hasMix && runs && (wantedDry > 0.0f || cabDryFraction > 0.0f) && fits (cabDryBuffer, back, n);
    float* const* cabDry = cabDryBuffer.getArrayOfWritePointers();
    if (blend)
        copyChannels (ch, cabDry, back, n);
    if (hasMix && ! runs)
        cabDryFraction = wantedDry; // switching the cabinet on starts without a blend ramp

    const bool fade = ramp.ramping && fits (dryBuffer, back, n);
    float* const* dry = dryBuffer.getArrayOfWritePointers();
    if (fade)
        copyChannels (ch, dry, back, n);

    if (runs)
    {
        if (back > 0)
            feedTap (cabInTap, ch[0], n, 11);
        cab.process (ch, back, n);
        if (fade)
            for (int c = 0; c < back; ++c)
                crossfade (dry[c], ch[c], n, ramp);
        if (blend)
        {
            float reached = cabDryFraction;
            for (int c = 0; c < back; ++c)
            {
                float* out = ch[c];
                const float* d = cabDry[c];
                if (nearlyEqual (cabDryFraction, wantedDry))
                {
                    if (wantedDry >= 1.0f)
                        std::copy_n (d, n, out);
                    else if (wantedDry > 0.0f)
                        for (int i = 0; i < n; ++i)
                            out[i] = out[i] * (1.0f - wantedDry) + d[i] * wantedDry;
                    continue;
                }
                float f = cabDryFraction;
                for (int i = 0; i < n; ++i)
                {
                    f = f < wantedDry ? std::min (f + cabDryStep, wantedDry) : std::max (f - cabDryStep, wantedDry);
                    out[i] = (1.0f - f) * out[i] + f * d[i];
                }
                reached = f;
            }
            cabDryFraction = reached;
        }
        if (back > 0)
            feedTap (cabOutTap, ch[0], n, 11);
    }
    else if (n > 0)
    {
        cab.drain (n);
    }

    if (call.bassChain)
        bassFilter.process (ch, back, n, bassSpec());
    call.times[cabSlot] = now() - start;
}

void RenderChain::runOutput (Call& call) noexcept
{
    const auto& raw = processor.raw;
    const int n = call.n, nch = call.nch, back = call.back;
    float* const* ch = call.channels;

    guitarBoost.setTarget (guitarBoostTarget());
    guitarBoost.apply (ch, nch, n);

    const double outStart = now();
    const float outTrim = decibelsToGainOrSilence (value (raw.rawOutTrim, 0.0f));
    rampGain (ch, nch, n, outTrimGain, outTrim);
    outTrimGain = outTrim;

    // The limiter; while it is off its latency line keeps the output where the host expects it.
    const double limitStart = now();
    const bool limiting = rowEnabled (BlockRow::limit);
    const auto ramp = blockRamps[BlockRow::limit].advance (limiting ? 1.0f : 0.0f, n);
    if (limiterReady)
    {
        const float ceiling = value (raw.rawLimiterCeiling, -0.3f);
        if (! (ceiling == lastCeiling))
        {
            limiter.configure ({ static_cast<double> (ceiling) - 1.0, 60.0 });
            lastCeiling = ceiling;
        }
        float* const* dry = dryBuffer.getArrayOfWritePointers();
        const bool room = fits (dryBuffer, back, n);
        if (! ramp.ramping && limiting)
        {
            limiterLine.process (ch, nullptr, back, n);
            limiter.process (ch, back, n);
        }
        else if (ramp.ramping && room)
        {
            limiterLine.process (ch, dry, back, n);
            limiter.process (ch, back, n);
            for (int c = 0; c < back; ++c)
                crossfade (dry[c], ch[c], n, ramp);
        }
        else if (ramp.ramping)
        {
            limiter.process (ch, back, n);
        }
        else
        {
            // Off: the limiter listens to a copy so that it is warm when switched on again.
            if (room)
            {
                copyChannels (ch, dry, back, n);
                limiter.process (dry, back, n);
            }
            limiterLine.process (ch, ch, back, n);
        }
    }
    meters.limiterGainReduction.exchange (limiterReady && limiting ? limiter.gainDb() : 0.0f);
    call.times[limitSlot] = now() - limitStart;

    if (n > 0)
        for (int c = back; c < nch; ++c)
            std::copy_n (ch[0], n, ch[c]);

    // The host bypass fades to the input delayed by the reported latency.
    const auto bypass = hostBypass.advance (processor.bypassParameter->get() ? 0.0f : 1.0f, n);
    if ((bypass.ramping || bypass.to == 0.0f) && n <= alignment.stride())
    {
        for (int k = 0; k < std::min (nch, 8); ++k)
        {
            const float* dry = alignment.output (k < activeChannels ? k : 0);
            if (bypass.ramping)
                crossfade (dry, ch[k], n, bypass);
            else
                std::copy_n (dry, n, ch[k]);
        }
    }

    const float mute = rowEnabled (BlockRow::tuner) && value (raw.rawTunerMute, 0.0f) > 0.5f ? 0.0f : 1.0f;
    rampGain (ch, nch, n, tunerMuteGain, mute);
    tunerMuteGain = mute;

    for (int c = 0; c < nch; ++c)
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (ch[c][i]))
                ch[c][i] = 0.0f;

    meters.measureOutput (ch, nch, n);
    call.times[outSlot] = std::max (0.0, now() - outStart - call.times[limitSlot]);
}
} // namespace kestruneamp
