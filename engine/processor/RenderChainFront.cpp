// The render call and its steps from the entry to the envelope filter: the input section, the
// tuner capture, the gate, the compressor, the drive, the octave and the envelope filter.
#include "RenderChain.h"

#include "ChainInputs.h"
#include "DemoLoopPlayer.h"
#include "Product.h"
#include "RawParameters.h"
#include "capture/CapturedBlock.h"
#include "chain/Rounding.h"
#include "platform/HighResolutionClock.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
using wendmark::platform::HighResolutionClock;

float moveToward (float value, float target, float step) noexcept
{
    return value < target ? std::min (value + step, target) : std::max (value - step, target);
}

void copyChannels (const float* const* from, float* const* to, int count, int n) noexcept
{
    for (int c = 0; c < count; ++c)
        std::copy_n (from[c], n, to[c]);
}
} // namespace

HpLpFilter::Spec RenderChain::subSonicSpec() const noexcept
{
    if (! hasBassFilters())
        return { false, 22.0, false, 4500.0 };
    auto spec = bassSpec();
    spec.hpHz /= 3.0;
    spec.lpOn = false;
    return spec;
}

HpLpFilter::Spec RenderChain::bassSpec() const noexcept
{
    const auto& raw = inputs.raw;
    const double hp = value (raw.rawBassHpf, 0.0f) + 0.5f >= 1.0f ? value (raw.rawBassHpfHz4, 40.0f) : value (raw.rawBassHpfHz5, 30.0f);
    const double lp = value (raw.rawBassLpf, 0.0f) + 0.5f >= 1.0f ? value (raw.rawBassLpfHzSlap, 8000.0f)
                                                                  : value (raw.rawBassLpfHzFingers, 5000.0f);
    return { value (raw.rawBassHpfOn, 0.0f) > 0.5f, hp, value (raw.rawBassLpfOn, 0.0f) > 0.5f, lp };
}

void RenderChain::render (juce::AudioBuffer<float>& buffer) noexcept
{
    Call call;
    call.n = buffer.getNumSamples();
    call.nch = buffer.getNumChannels();
    const bool clear = buffer.hasBeenCleared();
    call.channels = buffer.getArrayOfWritePointers(); // the chain treats the buffer as carrying signal from here
    call.bassChain = inputs.product.chainKind == 1;
    const auto cpuStart = HighResolutionClock::ticks();
    const double totalStart = now();

    enter (call, clear);
    runGate (call);
    runCompressor (call);
    runDrive (call);
    runOctave (call);
    runEnvelope (call);
    runAmpAndEq (call);
    runChorus (call);

    const auto& raw = inputs.raw;
    const bool delayAfter = value (raw.rawDelayPlace, 0.0f) > 0.5f;
    const bool reverbAfter = value (raw.rawReverbPlace, 0.0f) > 0.5f;
    if (! delayAfter)
        runTimeStage (call, true);
    if (! reverbAfter)
        runTimeStage (call, false);
    runCabinet (call);
    if (delayAfter)
        runTimeStage (call, true);
    if (reverbAfter)
        runTimeStage (call, false);
    runOutput (call);

    call.times[totalSlot] = now() - totalStart;
    const double cpuSeconds = HighResolutionClock::secondsBetween (cpuStart, HighResolutionClock::ticks());
    feeds->load.update (call.times, call.n, prepared.rate, cpuSeconds);
}

void RenderChain::enter (Call& call, bool clear) noexcept
{
    const auto& raw = inputs.raw;
    const int n = call.n, nch = call.nch;
    float* const* ch = call.channels;
    const int hostInputs = inputs.host.getTotalNumInputChannels();

    // Outputs the host gives without an input start silent.
    if (! clear)
        for (int c = hostInputs; c < std::min (inputs.host.getTotalNumOutputChannels(), nch); ++c)
            std::fill_n (ch[c], n, 0.0f);

    // The input mix: left, right or half of each into channel 0, sliding over 20 ms.
    const int mode = inputChoice.load (std::memory_order_relaxed);
    const float target[2] = { mode == 1 ? 0.0f : (mode == 2 ? 0.5f : 1.0f), mode == 1 ? 1.0f : (mode == 2 ? 0.5f : 0.0f) };
    const bool stereoGuitar = ! call.bassChain && choiceIndex (value (raw.rawStereoMode, 0.0f), 2) == 1;
    if (nch >= 2 && hostInputs >= 2 && ! stereoGuitar)
    {
        const bool plainLeft = carried.inputMixGains[0] == 1.0f && carried.inputMixGains[1] == 0.0f && target[0] == 1.0f && target[1] == 0.0f;
        if (! plainLeft)
        {
            clear = false;
            for (int i = 0; i < n; ++i)
            {
                carried.inputMixGains[0] = moveToward (carried.inputMixGains[0], target[0], carried.gainRampStep);
                carried.inputMixGains[1] = moveToward (carried.inputMixGains[1], target[1], carried.gainRampStep);
                ch[0][i] = ch[0][i] * carried.inputMixGains[0] + ch[1][i] * carried.inputMixGains[1];
            }
        }
    }
    else
    {
        carried.inputMixGains[0] = target[0];
        carried.inputMixGains[1] = target[1];
    }

    playDemoRiff (call, clear);

    carried.activeChannels = std::min (nch, hostInputs) >= 2 ? 2 : 1;
    stages.alignment.process (ch, std::min (carried.activeChannels, nch), n, hostLatency.load (std::memory_order_relaxed));

    const float inTrim = decibelsToGainOrSilence (value (raw.rawInTrim, 0.0f));
    if (n > 0 && ! clear)
        rampGain (ch, nch, n, carried.inTrimGain, inTrim);
    carried.inTrimGain = inTrim;

    const double tunerStart = now();
    if (rowEnabled (BlockRow::tuner) && nch >= 1 && n > 0)
        feeds->tunerRing.write (ch[0], n);
    call.times[tunerSlot] = now() - tunerStart;

    refreshAmpEq();
    refreshDelayTempo();
    refreshReverbType();
    inputs.captured.setLevelCompensation (value (raw.rawPackLevelComp, 0.0f) > 0.5f);

    if (call.bassChain)
    {
        call.front = std::min (nch, 1);
        call.back = std::min ({ std::max (prepared.workChannels, 1), nch, 2 });
    }
    else
    {
        const int stereo = choiceIndex (value (raw.rawStereoMode, 0.0f), 2);
        call.front = stereo == 1 ? nch : std::min (nch, 1);
        call.back = stereo == 0 && nch >= 1 ? 1 : nch;
    }
}

void RenderChain::playDemoRiff (Call& call, bool& clear) noexcept
{
    if (inputs.demoLoop.playInto (call.channels, call.nch, call.n))
        clear = false;
}

void RenderChain::runGate (Call& call) noexcept
{
    const auto& raw = inputs.raw;
    const int n = call.n, front = call.front;
    float* const* ch = call.channels;
    const double start = now();

    const bool viewLit = inputs.viewLitByGuitar != nullptr && inputs.viewLitByGuitar->load (std::memory_order_relaxed);
    feeds->meters.measureInput (ch, front, n, false, viewLit);

    if (call.bassChain && front > 0)
        stages.subSonicFilters[0].process (ch, 1, n, subSonicSpec());
    else if (! call.bassChain && front > 0)
        stages.guitarInputFilter.process (ch, front, n, { true, 50.0, false, 4500.0 });

    const bool on = rowEnabled (BlockRow::gate);
    const float threshold = value (raw.rawGateThreshold, -50.0f);
    if (front == 0 && n > 0)
        stages.gate.advanceSilent (n, on, threshold);
    else
        stages.gate.process (ch, front, n, on, threshold);

    const bool gateAtStart = choiceIndex (value (raw.rawGatePos, 0.0f), 1) == 0;
    if (gateAtStart)
        stages.gate.applyGain (ch, front, n);
    feeds->meters.measureGate (stages.gate.appliedGain(), raw.rawGateThreshold);
    call.times[gateSlot] = now() - start;

    // The envelope filter is keyed by the gated input wherever the gate's gain is applied.
    if (raw.rawFilter != nullptr && front > 0 && n <= buffers.envelopeKey.getNumSamples())
    {
        float* key = buffers.envelopeKey.getWritePointer (0);
        std::copy_n (ch[0], n, key);
        if (! gateAtStart)
            stages.gate.applyGain (&key, 1, n);
    }
}

void RenderChain::runCompressor (Call& call) noexcept
{
    const auto& raw = inputs.raw;
    if (raw.rawComp == nullptr || call.front <= 0)
        return;
    const double start = now();
    const int n = call.n;

    const bool counts = (call.bassChain || inputs.product.guitarCompressor) && rowEnabled (BlockRow::comp);
    const float amount = raw.rawComp->load (std::memory_order_relaxed);
    const auto ramp = carried.blockRamps[BlockRow::comp].advance (amount > 0.0f && counts ? 1.0f : 0.0f, n);
    const int attack = choiceIndex (value (raw.rawCompAttack, 1.0f), 2);
    const int release = choiceIndex (value (raw.rawCompRelease, 0.0f), 2);
    const int character = choiceIndex (value (raw.rawCompCharacter, 0.0f), 4);
    const double threshold = value (raw.rawCompThreshold, 0.0f), ratio = value (raw.rawCompRatio, 4.0f);

    stages.compressors[0].history = feeds->compHistory.open.load (std::memory_order_relaxed) ? &feeds->compHistory : nullptr;
    stages.compressors[0].process (call.channels[0], n, ramp, attack, release, amount, threshold, ratio, character);
    const bool secondUsed = ! call.bassChain && call.front >= 2;
    if (secondUsed)
    {
        if (! carried.compressorBUsed)
            stages.compressors[1].restart (amount > 0.0f ? std::min (amount, 1.0f) : 0.0f);
        stages.compressors[1].process (call.channels[1], n, ramp, attack, release, amount, threshold, ratio, character);
    }
    carried.compressorBUsed = secondUsed;
    feeds->meters.compGainDb.store (stages.compressors[0].gainReductionDb(), std::memory_order_relaxed);

    if (call.bassChain)
        stages.subSonicFilters[1].process (call.channels, 1, n, subSonicSpec());
    call.times[compSlot] = now() - start;
}

void RenderChain::runDrive (Call& call) noexcept
{
    const auto& raw = inputs.raw;
    if (raw.rawDriveGain == nullptr || call.front <= 0)
        return;
    const double start = now();
    const int n = call.n;
    float* const* ch = call.channels;

    const auto& product = inputs.product;
    if (call.bassChain || ! product.guitarDrive || ! BlockSwitches::isOn (raw.rawBlockPresent[BlockRow::drive]))
    {
        carried.driveActive = false;
        carried.driveWasReset = true;
        carried.blockRamps[BlockRow::drive].value = 0.0f;
        call.times[driveSlot] = now() - start;
        return;
    }

    const int d = std::min (call.front, 2);
    if (carried.driveWasReset)
        stages.driveBypassWire.clearHistory();
    carried.driveWasReset = false;
    if (n <= prepared.preparedBlockSize && d <= buffers.dry.getNumChannels() && n <= buffers.dry.getNumSamples())
    {
        LevelMeters::raise (feeds->meters.driveInputPeak, LevelMeters::peak (ch, d, n));
        float* const* dry = buffers.dry.getArrayOfWritePointers();
        stages.driveBypassWire.process (ch, dry, d, n, 63);

        const auto ramp = carried.blockRamps[BlockRow::drive].advance (rowEnabled (BlockRow::drive) ? 1.0f : 0.0f, n);
        if (! ramp.ramping && ramp.to == 0.0f)
        {
            carried.driveActive = false;
            copyChannels (dry, ch, d, n);
        }
        else
        {
            if (! carried.driveActive)
                for (auto& stage : stages.drives)
                    stage.reset();
            else if (d == 2 && carried.driveChannels == 1)
                stages.drives[1].reset();
            carried.driveActive = true;
            carried.driveChannels = d;
            for (int c = 0; c < d; ++c)
            {
                auto& drive = stages.drives[static_cast<std::size_t> (c)];
                drive.setTargets (value (raw.rawDriveGain, 5.0f), value (raw.rawDriveTone, 5.0f), value (raw.rawDriveVolume, 0.0f));
                drive.process (ch[c], n);
                if (ramp.ramping)
                    crossfade (dry[c], ch[c], n, ramp);
            }
        }
        LevelMeters::raise (feeds->meters.driveOutputPeak, LevelMeters::peak (ch, d, n));
    }
    call.times[driveSlot] = now() - start;
}

void RenderChain::runOctave (Call& call) noexcept
{
    if (inputs.raw.rawOctave == nullptr || call.front <= 0)
        return;
    const double start = now();
    const int n = call.n;
    float* const* ch = call.channels;

    if (prepared.octaveReady)
    {
        refreshOctave();
        if (feeds->octaveScope.shown.load (std::memory_order_relaxed) && refreshers.octaveAudible)
        {
            // The scope pairs each chunk of input with what the octave made of it.
            for (int done = 0; done < n;)
            {
                const int m = std::min (OctaveScopeFeed::chunkLength, n - done);
                float* part = ch[0] + done;
                std::copy_n (part, m, buffers.octaveChunk.data());
                stages.octave.process (&part, 1, m);
                feeds->octaveScope.chunk (buffers.octaveChunk.data(), part, m);
                done += m;
            }
        }
        else
        {
            stages.octave.process (ch, 1, n);
        }
        feeds->octaveRunning.store (! stages.octave.isIdle(), std::memory_order_relaxed);
    }
    if (call.bassChain)
        stages.subSonicFilters[2].process (ch, 1, n, subSonicSpec());
    call.times[octaveSlot] = now() - start;
}

void RenderChain::runEnvelope (Call& call) noexcept
{
    if (inputs.raw.rawFilter == nullptr || call.front <= 0)
        return;
    const double start = now();
    if (prepared.envelopeReady)
    {
        refreshEnvelopeFilter();
        const bool keyed = call.n <= buffers.envelopeKey.getNumSamples();
        runEnvelopeSlot (call.channels, 1, call.n, keyed ? buffers.envelopeKey.getReadPointer (0) : nullptr, keyed);
    }
    call.times[envelopeSlot] = now() - start;
}

void RenderChain::runEnvelopeSlot (float* const* channels, int count, int n, const float* key, bool keyValid) noexcept
{
    if (feeds->envelopeView.shown.load (std::memory_order_relaxed) && refreshers.envelopeAudible)
    {
        // Chunks end on the view's 5 ms frames, so each frame records where the filter stood.
        feeds->envelopeView.start();
        for (int done = 0; done < n;)
        {
            const int m = feeds->envelopeView.chunkLength (n - done);
            float* part = count > 0 ? channels[0] + done : nullptr;
            stages.envelope.process (count > 0 ? &part : nullptr, count, m, key != nullptr ? key + done : nullptr, keyValid);
            feeds->envelopeView.afterChunk (static_cast<float> (stages.envelope.cutoffHz()), m);
            done += m;
        }
    }
    else
    {
        feeds->envelopeView.stop();
        stages.envelope.process (channels, count, n, key, keyValid);
    }
    feeds->envelopeRunning.store (! stages.envelope.isSilent(), std::memory_order_relaxed);
}
} // namespace kestruneamp
