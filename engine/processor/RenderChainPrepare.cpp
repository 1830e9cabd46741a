// The render chain's preparation: every stage sized for the host's rate and block, every ramp
// snapped to its target.
#include "RenderChain.h"

#include "AmpProcessor.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
RenderChain::RenderChain (AmpProcessor& owner)
    : tunerRing (std::make_unique<TunerRing>()),
      spectrumTaps (std::make_unique<std::array<SpectrumTap, numTaps>>()),
      ampScope (std::make_unique<AmpScopeFeed>()),
      octaveScope (std::make_unique<OctaveScopeFeed>()),
      processor (owner)
{
    reverbTaps.chain = this;
}

RenderChain::~RenderChain() = default;

float RenderChain::value (const std::atomic<float>* raw, float fallback) const noexcept
{
    return raw != nullptr ? raw->load (std::memory_order_relaxed) : fallback;
}

bool RenderChain::rowEnabled (int row) const noexcept
{
    const auto& raw = processor.raw;
    return BlockSwitches::read (raw.rawBlockPresent[static_cast<std::size_t> (row)], raw.rawBlockOn[static_cast<std::size_t> (row)])
        .presentAndOn();
}

bool RenderChain::hasBassFilters() const noexcept
{
    return processor.raw.rawBassHpf != nullptr;
}

void RenderChain::prepare (double sampleRate, int samplesPerBlock)
{
    const auto& raw = processor.raw;
    const auto& product = processor.getProduct();
    const bool bassChain = product.chainKind == 1;
    const int block = std::max (1, samplesPerBlock);
    const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    const double fs = sampleRate;
    const double fs48 = fs > 0.0 ? fs : 48000.0;
    const int channels12 = std::clamp (channels, 1, 2);
    const int channels2 = std::max (channels, 2);
    const float rowStep = fs > 0.0 ? static_cast<float> (1000.0 / (15.0 * fs)) : 1.0f;

    rate = fs;
    preparedBlockSize = block;

    ampEq.setRate (fs48);
    ampEq.setChannelCount (channels12);
    ampEq.design (ampEq.spec(), true);

    for (auto tap : { ampOutTap, ampBeforeEqTap, reverbInTap, reverbOutTap })
        (*spectrumTaps)[static_cast<std::size_t> (tap)].restart();

    // Trims and the input mix start at their targets.
    inTrimGain = decibelsToGainOrSilence (value (raw.rawInTrim, 0.0f));
    outTrimGain = decibelsToGainOrSilence (value (raw.rawOutTrim, 0.0f));
    gainRampStep = static_cast<float> (1.0 / std::max (1.0, 0.02 * fs));
    const int mode = inputMode.load (std::memory_order_relaxed);
    inputMixGains[0] = mode == 1 ? 0.0f : (mode == 2 ? 0.5f : 1.0f);
    inputMixGains[1] = mode == 1 ? 1.0f : (mode == 2 ? 0.5f : 0.0f);

    // The limiter and its dry line, which delays the bypassed output by the limiter's latency.
    limiterReady = limiter.prepare (fs, channels2, block);
    const int limiterLatency = limiterReady ? limiter.latency() : 0;
    limiterLatencySamples.exchange (limiterLatency);
    limiterLine.prepare (channels2, limiterLatency);
    lastCeiling = 1.0e9f;

    {
        // A response levelled for the other chain kind is levelled again.
        const std::lock_guard<std::mutex> guard (cab.lock);
        if (cab.bass != bassChain)
        {
            cab.bass = bassChain;
            if (cab.hasStoredIr())
                cab.prepareIr();
        }
    }
    {
        const std::lock_guard<std::mutex> guard (cab.lock);
        cab.prepare (fs, block, channels12);
    }
    cab.flushRequest.exchange (true);

    gate.prepare (fs, channels, block, rowEnabled (BlockRow::gate));

    // Seam (tuner issue): the hum analysis takes its settings from the machine preference cells
    // and sizes its input buffer here.

    tails.delay.ready = delay.prepare (fs, block, channels);
    tails.reverb.ready = reverb.prepare (block, channels, fs);

    // The rig player with its neural stages and filter convolvers; when a unit is applied its
    // filters and delays are rebuilt for the new rate.
    processor.captured.player().prepare (fs48, block, channels12);

    ampScope->prepare (fs);
    appliedCaptureGain = captureInputGain.load (std::memory_order_relaxed);
    boostGain.snap (static_cast<std::int32_t> (std::floor (0.02 * fs)), decibelsToGainOrSilence (boostDb.load (std::memory_order_relaxed)));

    if (raw.rawComp != nullptr)
    {
        const float amount = std::clamp (raw.rawComp->load (std::memory_order_relaxed), 0.0f, 1.0f);
        compressors[0].prepare (block, fs);
        compressors[0].snapAmount (amount);
        if (! bassChain)
        {
            compressors[1].prepare (block, fs);
            compressors[1].snapAmount (amount);
            compressorBUsed = false;
        }
    }
    compHistory.prepare (fs);

    if (raw.rawDriveGain != nullptr)
    {
        for (auto& stage : drives)
            stage.prepare (fs);
        driveBypassWire.reset (63, true);
        driveActive = false;
        driveWasReset = true;
    }

    if (bassChain)
    {
        octaveScope->prepare (fs);
        envelopeView.prepare (fs);
        bassFilter.prepare (fs48);
        for (auto& filter : subSonicFilters)
            filter.prepare (fs48);
        cabDryFraction = std::clamp ((100.0f - value (raw.rawCabMix, 100.0f)) / 100.0f, 0.0f, 1.0f);
        cabDryStep = static_cast<float> (1000.0 / (20.0 * std::max (8000.0, fs)));

        refreshOctave();
        refreshEnvelopeFilter();
        refreshChorus();
        const bool inRange = fs >= 8000.0 && fs <= 768000.0;
        octaveReady = inRange && octave.prepare (fs);
        envelopeReady = inRange && envelope.prepare (fs);
        if (inRange)
            chorus.prepare (fs, block, channels >= 2 ? 2 : 1);
        chorusReady = inRange;

        chorusView.prepare (fs48);
        octaveRunning.store (false);
        envelopeRunning.store (false);
        chorusRunning.store (false);

        workChannels = channels >= 2 ? 2 : 1;
        envelopeKeyBuffer.setSize (1, block);
        workBuffer.setSize (workChannels, block);
        cabDryBuffer.setSize (channels2, block);
        envelopeKeyBuffer.clear();
        workBuffer.clear();
        cabDryBuffer.clear();

        tails.prepare (fs, block, BlockSwitches::read (raw.rawBlockPresent[BlockRow::delay], raw.rawBlockOn[BlockRow::delay]),
                       BlockSwitches::read (raw.rawBlockPresent[BlockRow::reverb], raw.rawBlockOn[BlockRow::reverb]));
    }
    else
    {
        guitarInputFilter.prepare (fs48);
    }

    {
        const juce::SpinLock::ScopedLockType guard (processor.demoRiffLock);
        processor.demoRiffHostRate = fs;
        processor.demoRiffPosition = 0.0;
    }
    meters.prepareScene (fs48);
    ampInputCopy.setSize (1, block);
    dryBuffer.setSize (channels2, block);
    ampInputCopy.clear();
    dryBuffer.clear();
    ampBypassWire.reset (std::min (block, BypassWire::maxCapacity), false);
    processor.captured.setLoadedCallback ([owner = &processor] { owner->checkBypassWires(); });

    for (int row = 0; row < blockCount; ++row)
        blockRamps[static_cast<std::size_t> (row)] = { rowEnabled (row) ? 1.0f : 0.0f, rowStep };
    if (bassChain)
        for (auto row : { BlockRow::chorus, BlockRow::delay })
            blockRamps[row].value = BlockSwitches::isOn (raw.rawBlockPresent[row]) ? 1.0f : 0.0f;
    if (raw.rawComp != nullptr)
    {
        const bool enabled = (bassChain || product.guitarCompressor) && rowEnabled (BlockRow::comp);
        blockRamps[BlockRow::comp].value = enabled && raw.rawComp->load (std::memory_order_relaxed) > 0.0f ? 1.0f : 0.0f;
    }

    alignment.prepare (static_cast<int> (std::ceil (0.5 * fs)) + block, block);
    hostBypass = { processor.bypassParameter->get() ? 0.0f : 1.0f, rowStep };
}

float RenderChain::guitarBoostTarget() const noexcept
{
    // The bass chain has no output boost; the guitar chain's follows its boost switch while the
    // amp is on.
    const auto& raw = processor.raw;
    if (processor.getProduct().chainKind == 1 || ! rowEnabled (BlockRow::amp))
        return 1.0f;
    const bool boosted = guitarBoostMode < 2 ? value (guitarBoostMode == 0 ? raw.rawPreampSel1 : raw.rawPreampSel2, 0.0f) >= 0.5f
                                             : value (raw.rawPreampBoost, 0.0f) > 0.5f;
    return boosted ? decibelsToGainOrSilence (value (raw.rawOutBoost, 0.0f)) : 1.0f;
}

void RenderChain::snapGuitarBoost() noexcept
{
    guitarBoost.snap (static_cast<std::int32_t> (std::floor (0.015 * rate)), guitarBoostTarget());
}
} // namespace kestruneamp
