// The per-block refreshes: parameter values into stage settings, touching a stage only when a
// derived value changed, so a steady parameter costs no redesign.
#include "RenderChain.h"

#include "ChainInputs.h"
#include "Product.h"
#include "RawParameters.h"
#include "capture/CapturedBlock.h"
#include "chain/Rounding.h"
#include "chain/ReverbRefresh.h"

#include <algorithm>

namespace kestruneamp
{
namespace
{
constexpr int slopes[] = { 6, 12, 18, 24, 48 };

int slopeFor (const std::atomic<float>* raw, int fallback) noexcept
{
    return raw != nullptr ? slopes[choiceIndex (raw->load (std::memory_order_relaxed), 4)] : fallback;
}
} // namespace

void RenderChain::refreshAmpEq() noexcept
{
    const auto& raw = inputs.raw;
    const bool bassChain = inputs.product.chainKind == 1;
    auto read = [this] (const std::atomic<float>* p, double fallback) { return static_cast<double> (value (p, static_cast<float> (fallback))); };

    EqSpec spec;
    spec.hpfOn = ! bassChain && value (raw.rawPreampEqHpfOn, 0.0f) > 0.5f;
    spec.hpfHz = read (raw.rawPreampEqHpfHz, spec.hpfHz);
    spec.hpfSlope = slopeFor (raw.rawPreampEqHpfSlope, spec.hpfSlope);
    spec.loDb = read (raw.rawPreampEqLoDb, spec.loDb);
    spec.loHz = read (raw.rawPreampEqLoHz, spec.loHz);
    spec.b1Db = read (raw.rawPreampEqBandDb[0], spec.b1Db);
    spec.b2Db = read (raw.rawPreampEqBandDb[1], spec.b2Db);
    spec.b3Db = read (raw.rawPreampEqBandDb[2], spec.b3Db);
    spec.b1Hz = read (raw.rawPreampEqBandHz[0], spec.b1Hz);
    spec.b2Hz = read (raw.rawPreampEqBandHz[1], spec.b2Hz);
    spec.b3Hz = read (raw.rawPreampEqBandHz[2], spec.b3Hz);
    spec.b1Q = read (raw.rawPreampEqBandQ[0], spec.b1Q);
    spec.b2Q = read (raw.rawPreampEqBandQ[1], spec.b2Q);
    spec.b3Q = read (raw.rawPreampEqBandQ[2], spec.b3Q);
    spec.b3On = value (raw.rawPreampEqB3On, 0.0f) > 0.5f;
    spec.hiDb = read (raw.rawPreampEqHiDb, spec.hiDb);
    spec.hiHz = read (raw.rawPreampEqHiHz, spec.hiHz);
    spec.lpfOn = ! bassChain && value (raw.rawPreampEqLpfOn, 0.0f) > 0.5f;
    spec.lpfHz = read (raw.rawPreampEqLpfHz, spec.lpfHz);
    spec.lpfSlope = slopeFor (raw.rawPreampEqLpfSlope, spec.lpfSlope);

    const bool deviceTone = inputs.captured.ownTone (std::memory_order_relaxed);
    if (bassChain)
    {
        // The bass amp EQ: a low shelf, one bell between 200 Hz and 3 kHz and a high shelf.
        spec.b1Hz = std::clamp (spec.b1Hz, 200.0, 3000.0);
        spec.b2Db = 0.0;
        spec.b3On = false;
        spec.b3Db = 0.0;
        if (deviceTone)
            spec.hiDb = spec.b1Db = spec.loDb = 0.0;
    }
    else if (deviceTone && raw.rawPreampEqMode != nullptr && choiceIndex (raw.rawPreampEqMode->load (std::memory_order_relaxed), 1) == 0)
    {
        spec.loDb = spec.b1Db = spec.b2Db = spec.b3Db = spec.hiDb = 0.0;
        spec.b3On = false;
    }

    if (! EqSpec::equals (spec, stages.ampEq.spec()))
        stages.ampEq.design (spec, false);
}

void RenderChain::refreshDelayTempo() noexcept
{
    const auto& raw = inputs.raw;
    DelayParameters p;
    p.sync = value (raw.rawDelaySync, 0.0f) > 0.5f;
    p.division = value (raw.rawDelayDiv, p.division);
    p.bpm = value (raw.rawDelayBpm, p.bpm);
    p.hostTempo = value (raw.rawDelayHostTempo, 0.0f) > 0.5f;
    p.timeMs = value (raw.rawDelayTimeMs, p.timeMs);
    p.repeatsPercent = value (raw.rawDelayRepeats, p.repeatsPercent);
    p.darkPercent = value (raw.rawDelayDark, p.darkPercent);
    p.offsetMs = value (raw.rawDelayOffset, p.offsetMs);
    p.mixPercent = value (raw.rawDelayMix, p.mixPercent);

    float hostBpm = 0.0f;
    if (auto* head = inputs.host.getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                hostBpm = static_cast<float> (std::max (*bpm, 0.0));

    refreshers.delay.apply (stages.delay, p, hostBpm);
}

void RenderChain::refreshReverbType() noexcept
{
    const auto& raw = inputs.raw;
    ReverbParameters p;
    p.type = value (raw.rawReverbType, p.type);
    p.mixPercent = value (raw.rawReverbMix, p.mixPercent);
    p.decay = value (raw.rawReverbDecay, p.decay);
    p.preDelayMs = value (raw.rawReverbPredelay, p.preDelayMs);
    p.toneHz = value (raw.rawReverbHpfHz, p.toneHz);
    refreshReverb (stages.reverb, p);
}

void RenderChain::refreshOctave() noexcept
{
    const auto& raw = inputs.raw;
    OctaveParameters p;
    p.octave = value (raw.rawOctave, 0.0f);
    p.toneHz = value (raw.rawOctaveToneHz, p.toneHz);
    p.gateThresholdDb = value (raw.rawGateThreshold, p.gateThresholdDb);
    p.bassChain = inputs.product.chainKind == 1;
    p.octaveSwitches = BlockSwitches::read (raw.rawBlockPresent[BlockRow::octave], raw.rawBlockOn[BlockRow::octave]);
    p.gateSwitches = BlockSwitches::read (raw.rawBlockPresent[BlockRow::gate], raw.rawBlockOn[BlockRow::gate]);
    refreshers.octaveAudible = refreshers.octave.apply (stages.octave, p);
}

EnvelopeFilterParameters RenderChain::envelopeFilterParameters() const noexcept
{
    const auto& raw = inputs.raw;
    EnvelopeFilterParameters p;
    p.hasAmount = raw.rawFilter != nullptr;
    p.amount = value (raw.rawFilter, 0.0f);
    p.mode = value (raw.rawFilterMode, p.mode);
    p.direction = value (raw.rawFilterDirection, p.direction);
    p.resonance = value (raw.rawFilterResonance, p.resonance);
    p.range = value (raw.rawFilterRange, p.range);
    p.keepLows = value (raw.rawFilterKeepLows, p.keepLows);
    p.keepHz = value (raw.rawFilterKeepHz, p.keepHz);
    p.releaseMs = value (raw.rawFilterReleaseMs, p.releaseMs);
    p.bassChain = inputs.product.chainKind == 1;
    p.switches = BlockSwitches::read (raw.rawBlockPresent[BlockRow::envelope], raw.rawBlockOn[BlockRow::envelope]);
    return p;
}

void RenderChain::refreshEnvelopeFilter() noexcept
{
    refreshers.envelopeAudible = refreshers.envelope.apply (stages.envelope, envelopeFilterParameters());
}

void RenderChain::refreshChorus() noexcept
{
    const auto& raw = inputs.raw;
    const bool counts = inputs.product.chainKind == 1 && rowEnabled (BlockRow::chorus);
    const float amount = counts ? value (raw.rawChorus, 0.0f) : 0.0f;
    const Chorus::Settings defaults;
    refreshers.chorusAudible = refreshers.chorus.apply (stages.chorus, amount, value (raw.rawChorusRateHz, defaults.rateHz),
                                                        value (raw.rawChorusCrossoverHz, defaults.crossoverHz));
}
} // namespace kestruneamp
