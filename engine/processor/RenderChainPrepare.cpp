// The render chain's preparation: every stage sized for the host's rate and block, every ramp
// snapped to its target; and the guitar chain's output boost, snapped after the selection sync.
#include "RenderChain.h"

#include "ChainInputs.h"
#include "DemoLoopPlayer.h"
#include "Product.h"
#include "RawParameters.h"
#include "capture/CapturedBlock.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
void RenderChain::prepare (double sampleRate, int samplesPerBlock)
{
    const auto& raw = inputs.raw;
    const auto& product = inputs.product;
    const bool bassChain = product.chainKind == 1;
    const int block = std::max (1, samplesPerBlock);
    const int channels = std::max (inputs.host.getTotalNumInputChannels(), inputs.host.getTotalNumOutputChannels());
    const double fs = sampleRate;
    const double fs48 = fs > 0.0 ? fs : 48000.0;
    const int channels12 = std::clamp (channels, 1, 2);
    const int channels2 = std::max (channels, 2);
    const float rowStep = fs > 0.0 ? static_cast<float> (1000.0 / (15.0 * fs)) : 1.0f;

    prepared.rate = fs;
    prepared.preparedBlockSize = block;

    stages.ampEq.setRate (fs48);
    stages.ampEq.setChannelCount (channels12);
    stages.ampEq.design (stages.ampEq.spec(), true);

    for (auto tap : { ampOutTap, ampBeforeEqTap, reverbInTap, reverbOutTap })
        feeds->spectrumTaps[static_cast<std::size_t> (tap)].restart();

    // Trims and the input mix start at their targets.
    carried.inTrimGain = decibelsToGainOrSilence (value (raw.rawInTrim, 0.0f));
    carried.outTrimGain = decibelsToGainOrSilence (value (raw.rawOutTrim, 0.0f));
    carried.gainRampStep = static_cast<float> (1.0 / std::max (1.0, 0.02 * fs));
    const int mode = inputChoice.load (std::memory_order_relaxed);
    carried.inputMixGains[0] = mode == 1 ? 0.0f : (mode == 2 ? 0.5f : 1.0f);
    carried.inputMixGains[1] = mode == 1 ? 1.0f : (mode == 2 ? 0.5f : 0.0f);

    // The limiter and its dry line, which delays the bypassed output by the limiter's latency.
    prepared.limiterReady = stages.limiter.prepare (fs, channels2, block);
    const int lineLength = prepared.limiterReady ? stages.limiter.latency() : 0;
    limiterLatencySamples.exchange (lineLength);
    stages.limiterLine.prepare (channels2, lineLength);
    carried.lastCeiling = 1.0e9f;

    {
        // A response levelled for the other chain kind is levelled again.
        const std::lock_guard<std::mutex> guard (stages.cab.lock);
        if (stages.cab.bass != bassChain)
        {
            stages.cab.bass = bassChain;
            if (stages.cab.hasStoredIr())
                stages.cab.prepareIr();
        }
    }
    {
        const std::lock_guard<std::mutex> guard (stages.cab.lock);
        stages.cab.prepare (fs, block, channels12);
    }
    stages.cab.flushRequest.exchange (true);

    stages.gate.prepare (fs, channels, block, rowEnabled (BlockRow::gate));

    stages.tails.delay.ready = stages.delay.prepare (fs, block, channels);
    stages.tails.reverb.ready = stages.reverb.prepare (block, channels, fs);
    carried.delayTail = {};
    carried.reverbTail = {};

    // The rig player with its neural stages and filter convolvers; when a unit is applied its
    // filters and delays are rebuilt for the new rate.
    inputs.captured.prepare (fs48, block, channels12);

    feeds->ampScope.prepare (fs);
    carried.appliedCaptureGain = handed.captureInputGain.load (std::memory_order_relaxed);
    carried.boostGain.snap (static_cast<std::int32_t> (std::floor (0.02 * fs)), decibelsToGainOrSilence (handed.boostDb.load (std::memory_order_relaxed)));

    if (raw.rawComp != nullptr)
    {
        const float amount = std::clamp (raw.rawComp->load (std::memory_order_relaxed), 0.0f, 1.0f);
        stages.compressors[0].prepare (block, fs);
        stages.compressors[0].snapAmount (amount);
        if (! bassChain)
        {
            stages.compressors[1].prepare (block, fs);
            stages.compressors[1].snapAmount (amount);
            carried.compressorBUsed = false;
        }
    }
    feeds->compHistory.prepare (fs);

    if (raw.rawDriveGain != nullptr)
    {
        for (auto& stage : stages.drives)
            stage.prepare (fs);
        stages.driveBypassWire.reset (63, true);
        carried.driveActive = false;
        carried.driveWasReset = true;
    }

    if (bassChain)
    {
        feeds->octaveScope.prepare (fs);
        feeds->envelopeView.prepare (fs);
        stages.bassFilter.prepare (fs48);
        for (auto& filter : stages.subSonicFilters)
            filter.prepare (fs48);
        carried.cabDryFraction = std::clamp ((100.0f - value (raw.rawCabMix, 100.0f)) / 100.0f, 0.0f, 1.0f);
        carried.cabDryStep = static_cast<float> (1000.0 / (20.0 * std::max (8000.0, fs)));

        refreshOctave();
        refreshEnvelopeFilter();
        refreshChorus();
        const bool inRange = fs >= 8000.0 && fs <= 768000.0;
        prepared.octaveReady = inRange && stages.octave.prepare (fs);
        prepared.envelopeReady = inRange && stages.envelope.prepare (fs);
        if (inRange)
            stages.chorus.prepare (fs, block, channels >= 2 ? 2 : 1);
        prepared.chorusReady = inRange;

        feeds->chorusView.prepare (fs48);
        feeds->octaveRunning.store (false);
        feeds->envelopeRunning.store (false);
        feeds->chorusRunning.store (false);

        prepared.workChannels = channels >= 2 ? 2 : 1;
        buffers.envelopeKey.setSize (1, block);
        buffers.work.setSize (prepared.workChannels, block);
        buffers.cabDry.setSize (channels2, block);
        buffers.envelopeKey.clear();
        buffers.work.clear();
        buffers.cabDry.clear();

        stages.tails.prepare (fs, block, BlockSwitches::read (raw.rawBlockPresent[BlockRow::delay], raw.rawBlockOn[BlockRow::delay]),
                              BlockSwitches::read (raw.rawBlockPresent[BlockRow::reverb], raw.rawBlockOn[BlockRow::reverb]));
    }
    else
    {
        stages.guitarInputFilter.prepare (fs48);
    }

    inputs.demoLoop.prepare (fs);
    feeds->meters.prepareScene (fs48);
    buffers.ampInput.setSize (1, block);
    buffers.dry.setSize (channels2, block);
    buffers.ampInput.clear();
    buffers.dry.clear();
    stages.ampBypassWire.reset (std::min (block, BypassWire::maxCapacity), false);

    for (int row = 0; row < blockCount; ++row)
        carried.blockRamps[static_cast<std::size_t> (row)] = { rowEnabled (row) ? 1.0f : 0.0f, rowStep };
    if (bassChain)
        for (auto row : { BlockRow::chorus, BlockRow::delay })
            carried.blockRamps[row].value = BlockSwitches::isOn (raw.rawBlockPresent[row]) ? 1.0f : 0.0f;
    if (raw.rawComp != nullptr)
    {
        const bool enabled = (bassChain || product.guitarCompressor) && rowEnabled (BlockRow::comp);
        carried.blockRamps[BlockRow::comp].value = enabled && raw.rawComp->load (std::memory_order_relaxed) > 0.0f ? 1.0f : 0.0f;
    }

    stages.alignment.prepare (static_cast<int> (std::ceil (0.5 * fs)) + block, block);
    carried.hostBypass = { inputs.bypassed() ? 0.0f : 1.0f, rowStep };
}

float RenderChain::guitarBoostTarget() const noexcept
{
    // The bass chain has no output boost; the guitar chain's follows its boost switch while the
    // amp is on.
    const auto& raw = inputs.raw;
    if (inputs.product.chainKind == 1 || ! rowEnabled (BlockRow::amp))
        return 1.0f;
    const int mode = carried.guitarBoostMode;
    const bool boosted = mode < 2 ? value (mode == 0 ? raw.rawPreampSel1 : raw.rawPreampSel2, 0.0f) >= 0.5f
                                  : value (raw.rawPreampBoost, 0.0f) > 0.5f;
    return boosted ? decibelsToGainOrSilence (value (raw.rawOutBoost, 0.0f)) : 1.0f;
}

void RenderChain::snapGuitarBoost() noexcept
{
    carried.guitarBoost.snap (static_cast<std::int32_t> (std::floor (0.015 * prepared.rate)), guitarBoostTarget());
}
} // namespace kestruneamp
