// The render call's steps from the amp to the output: the amp stage with its bypass wire, the
// amp EQ, the late gate, the widening, the chorus, the delay and reverb wrappers, the cabinet with
// its cab_mix blend and drain, the limiter, the host bypass, the tuner mute and the final guard.
// The chorus slot and the delay and reverb calls serve the silent advance too.
#include "RenderChain.h"

#include "ChainInputs.h"
#include "RawParameters.h"
#include "capture/CapturedBlock.h"
#include "chain/Rounding.h"
#include "chain/FloatTolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    auto& t = feeds->spectrumTaps[static_cast<std::size_t> (tap)];
    t.feed (samples, n);
    t.publish (order, prepared.rate);
}

void RenderChain::ReverbTaps::beforeReverb (const float* samples, int n) noexcept
{
    auto& tap = chain->feeds->spectrumTaps[reverbInTap];
    if (samples != nullptr)
        tap.feed (samples, n);
    else
        tap.feedSilence (n);
    tap.publish (11, chain->prepared.rate);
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
    const auto ramp = carried.blockRamps[BlockRow::amp].advance (enabled ? 1.0f : 0.0f, n);
    const bool runs = enabled || ramp.ramping;
    const bool fade = ramp.ramping && fits (buffers.dry, front, n);
    const int latency = inputs.captured.liveLatencySamples();
    float* const* dry = buffers.dry.getArrayOfWritePointers();

    // The wire records every block, so its dry path is aligned with the amp whenever it is needed:
    // for the fade, and for a bypassed amp that keeps the amp's latency for the host.
    if (fade && latency > 0)
    {
        stages.ampBypassWire.process (ch, dry, front, n, latency);
    }
    else if (fade)
    {
        copyChannels (ch, dry, front, n);
        stages.ampBypassWire.process (ch, nullptr, front, n, 0);
    }
    else if (runs || latency <= 0)
    {
        stages.ampBypassWire.process (ch, nullptr, front, n, 0);
    }
    else
    {
        stages.ampBypassWire.process (ch, ch, front, n, latency);
    }

    const double ampStart = now();
    if (runs && front > 0)
    {
        // The scope copy never grows on the audio thread: a call longer than prepared skips it.
        const bool scope = n <= buffers.ampInput.getNumSamples();
        if (scope)
            std::copy_n (ch[0], n, buffers.ampInput.getWritePointer (0));

        const float wanted = handed.captureInputGain.load (std::memory_order_relaxed);
        if (! nearlyEqual (carried.appliedCaptureGain, wanted))
            rampGain (ch, front, n, carried.appliedCaptureGain, wanted);
        carried.appliedCaptureGain = wanted;

        carried.boostGain.setTarget (decibelsToGainOrSilence (handed.boostDb.load (std::memory_order_relaxed)));
        carried.boostGain.apply (ch, front, n);
        inputs.captured.process (ch, front, n);
        if (scope)
            feeds->ampScope.feed (buffers.ampInput.getReadPointer (0), ch[0], n);
    }
    call.times[ampSlot] = now() - ampStart;

    const double eqStart = now();
    if (runs && front > 0)
    {
        const int order = feeds->spectrumOrderWanted.load (std::memory_order_relaxed);
        feedTap (ampBeforeEqTap, ch[0], n, order);
        stages.ampEq.process (ch, front, n);
        if (fade)
            for (int c = 0; c < front; ++c)
                crossfade (dry[c], ch[c], n, ramp);
        feedTap (ampOutTap, ch[0], n, order);
    }
    if (call.bassChain && front > 0)
        stages.subSonicFilters[3].process (ch, 1, n, subSonicSpec());
    call.times[ampEqSlot] = now() - eqStart;

    if (choiceIndex (value (inputs.raw.rawGatePos, 0.0f), 1) != 0)
        stages.gate.applyGain (ch, front, n);

    if (n > 0)
        for (int c = front; c < call.back; ++c)
            std::copy_n (ch[0], n, ch[c]);
}

void RenderChain::runChorus (Call& call) noexcept
{
    if (call.back <= 0 || inputs.raw.rawChorus == nullptr)
        return;
    const double start = now();
    if (prepared.chorusReady)
        runChorusSlot (call.channels, call.back, call.n);
    call.times[chorusSlot] = now() - start;
}

void RenderChain::runChorusSlot (float* const* channels, int count, int n) noexcept
{
    refreshChorus();
    // The picture restarts with the chorus: whether it was idle is read before the call that
    // wakes it, so the drawn LFO starts where the audible one does.
    const bool idle = stages.chorus.isIdle();
    const bool ok = stages.chorus.process (channels, count, n);
    feeds->chorusView.advance (idle, ok ? n : 0, feeds->chorusView.viewOpen.load (std::memory_order_relaxed) && refreshers.chorusAudible,
                               stages.chorus.settings().mix, stages.chorus.settings().rateHz);
    feeds->chorusRunning.store (! stages.chorus.isIdle(), std::memory_order_relaxed);
}

void RenderChain::runTimeStage (Call& call, bool delayStage) noexcept
{
    TimeStageCall stage;
    stage.channels = call.channels;
    stage.count = call.back;
    stage.n = call.n;
    stage.stageTime = &call.times[delayStage ? delaySlot : reverbSlot];
    stage.clock = stageClock;
    runTimeEffect (stage, call.bassChain, delayStage);
}

void RenderChain::runTimeEffect (TimeStageCall& stage, bool bassChain, bool delayStage) noexcept
{
    const auto& raw = inputs.raw;
    const int row = delayStage ? BlockRow::delay : BlockRow::reverb;
    stage.switches = BlockSwitches::read (raw.rawBlockPresent[static_cast<std::size_t> (row)], raw.rawBlockOn[static_cast<std::size_t> (row)]);
    stage.mixAboveZero = value (delayStage ? raw.rawDelayMix : raw.rawReverbMix, 0.0f) > 0.0f;
    stage.blockActive = stage.switches.presentAndOn();

    // The load report charges the stage while the block is on or its tail still rings.
    auto& tail = delayStage ? carried.delayTail : carried.reverbTail;
    const float tailSeconds = delayStage ? stages.delay.tailSeconds() : stages.reverb.tailSeconds();
    if (! tail.advance (stage.switches.presentAndOn(), stage.n, tailSeconds, prepared.rate))
        stage.stageTime = nullptr;

    if (delayStage)
        runDelayStage (bassChain, stages.tails, stages.delay, stage);
    else
        runReverbStage (bassChain, stages.tails, stages.reverb, stage, bassChain || stage.channels == nullptr ? nullptr : &reverbTaps);
}

bool RenderChain::TailClock::advance (bool on, int n, float tailSeconds, double rate) noexcept
{
    if (on)
    {
        samplesSinceOn = 0;
        return true;
    }
    const std::int64_t step = std::max (n, 0);
    if (samplesSinceOn < std::numeric_limits<std::int64_t>::max() - step)
        samplesSinceOn += step;
    return static_cast<double> (samplesSinceOn) < static_cast<double> (tailSeconds) * rate;
}

void RenderChain::runCabinet (Call& call) noexcept
{
    const auto& raw = inputs.raw;
    const int n = call.n, back = call.back;
    float* const* ch = call.channels;
    const double start = now();

    const bool enabled = rowEnabled (BlockRow::cabIr);
    const auto ramp = carried.blockRamps[BlockRow::cabIr].advance (enabled ? 1.0f : 0.0f, n);
    const bool runs = enabled || ramp.ramping;

    const bool hasMix = raw.rawCabMix != nullptr;
    const float wantedDry = hasMix ? std::clamp ((100.0f - raw.rawCabMix->load (std::memory_order_relaxed)) / 100.0f, 0.0f, 1.0f) : 0.0f;
    const bool blend = hasMix && runs && (wantedDry > 0.0f || carried.cabDryFraction > 0.0f) && fits (buffers.cabDry, back, n);
    float* const* cabDry = buffers.cabDry.getArrayOfWritePointers();
    if (blend)
        copyChannels (ch, cabDry, back, n);
    if (hasMix && ! runs)
        carried.cabDryFraction = wantedDry; // switching the cabinet on starts without a blend ramp

    const bool fade = ramp.ramping && fits (buffers.dry, back, n);
    float* const* dry = buffers.dry.getArrayOfWritePointers();
    if (fade)
        copyChannels (ch, dry, back, n);

    if (runs)
    {
        if (back > 0)
            feedTap (cabInTap, ch[0], n, 11);
        stages.cab.process (ch, back, n);
        if (fade)
            for (int c = 0; c < back; ++c)
                crossfade (dry[c], ch[c], n, ramp);
        if (blend)
        {
            float reached = carried.cabDryFraction;
            for (int c = 0; c < back; ++c)
            {
                float* out = ch[c];
                const float* d = cabDry[c];
                if (nearlyEqual (carried.cabDryFraction, wantedDry))
                {
                    if (wantedDry >= 1.0f)
                        std::copy_n (d, n, out);
                    else if (wantedDry > 0.0f)
                        for (int i = 0; i < n; ++i)
                            out[i] = out[i] * (1.0f - wantedDry) + d[i] * wantedDry;
                    continue;
                }
                float f = carried.cabDryFraction;
                for (int i = 0; i < n; ++i)
                {
                    f = f < wantedDry ? std::min (f + carried.cabDryStep, wantedDry) : std::max (f - carried.cabDryStep, wantedDry);
                    out[i] = (1.0f - f) * out[i] + f * d[i];
                }
                reached = f;
            }
            carried.cabDryFraction = reached;
        }
        if (back > 0)
            feedTap (cabOutTap, ch[0], n, 11);
    }
    else if (n > 0)
    {
        stages.cab.drain (n);
    }

    if (call.bassChain)
        stages.bassFilter.process (ch, back, n, bassSpec());
    call.times[cabSlot] = now() - start;
}

void RenderChain::runOutput (Call& call) noexcept
{
    const auto& raw = inputs.raw;
    const int n = call.n, nch = call.nch, back = call.back;
    float* const* ch = call.channels;

    carried.guitarBoost.setTarget (guitarBoostTarget());
    carried.guitarBoost.apply (ch, nch, n);

    const double outStart = now();
    const float outTrim = decibelsToGainOrSilence (value (raw.rawOutTrim, 0.0f));
    rampGain (ch, nch, n, carried.outTrimGain, outTrim);
    carried.outTrimGain = outTrim;

    // The limiter; while it is off its latency line keeps the output where the host expects it.
    const double limitStart = now();
    const bool limiting = rowEnabled (BlockRow::limit);
    const auto ramp = carried.blockRamps[BlockRow::limit].advance (limiting ? 1.0f : 0.0f, n);
    if (prepared.limiterReady)
    {
        const float ceiling = value (raw.rawLimiterCeiling, -0.3f);
        if (! (ceiling == carried.lastCeiling))
        {
            stages.limiter.configure ({ static_cast<double> (ceiling) - 1.0, 60.0 });
            carried.lastCeiling = ceiling;
        }
        float* const* dry = buffers.dry.getArrayOfWritePointers();
        const bool room = fits (buffers.dry, back, n);
        if (! ramp.ramping && limiting)
        {
            stages.limiterLine.process (ch, nullptr, back, n);
            stages.limiter.process (ch, back, n);
        }
        else if (ramp.ramping && room)
        {
            stages.limiterLine.process (ch, dry, back, n);
            stages.limiter.process (ch, back, n);
            for (int c = 0; c < back; ++c)
                crossfade (dry[c], ch[c], n, ramp);
        }
        else if (ramp.ramping)
        {
            stages.limiter.process (ch, back, n);
        }
        else
        {
            // Off: the limiter listens to a copy so that it is warm when switched on again.
            if (room)
            {
                copyChannels (ch, dry, back, n);
                stages.limiter.process (dry, back, n);
            }
            stages.limiterLine.process (ch, ch, back, n);
        }
    }
    feeds->meters.limiterGainReduction.exchange (prepared.limiterReady && limiting ? stages.limiter.gainDb() : 0.0f);
    call.times[limitSlot] = now() - limitStart;

    if (n > 0)
        for (int c = back; c < nch; ++c)
            std::copy_n (ch[0], n, ch[c]);

    // The host bypass fades to the input delayed by the reported latency.
    const auto bypass = carried.hostBypass.advance (inputs.bypassed() ? 0.0f : 1.0f, n);
    if ((bypass.ramping || bypass.to == 0.0f) && n <= stages.alignment.stride())
    {
        for (int k = 0; k < std::min (nch, 8); ++k)
        {
            const float* dry = stages.alignment.output (k < carried.activeChannels ? k : 0);
            if (bypass.ramping)
                crossfade (dry, ch[k], n, bypass);
            else
                std::copy_n (dry, n, ch[k]);
        }
    }

    const float mute = rowEnabled (BlockRow::tuner) && value (raw.rawTunerMute, 0.0f) > 0.5f ? 0.0f : 1.0f;
    rampGain (ch, nch, n, carried.tunerMuteGain, mute);
    carried.tunerMuteGain = mute;

    for (int c = 0; c < nch; ++c)
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (ch[c][i]))
                ch[c][i] = 0.0f;

    feeds->meters.measureOutput (ch, nch, n);
    call.times[outSlot] = std::max (0.0, now() - outStart - call.times[limitSlot]);
}
} // namespace kestruneamp
