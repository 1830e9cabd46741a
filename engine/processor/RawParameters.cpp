#include "RawParameters.h"

#include "ParameterDefaults.h"
#include "Product.h"

namespace kestruneamp
{
void RawParameters::bind (juce::AudioProcessorValueTreeState& parameters, const Product& product)
{
    auto raw = [&parameters] (const juce::String& id) { return parameters.getRawParameterValue (id); };

    rawPreampEqHpfOn = raw ("preamp_eq_hpf_on");
    rawPreampEqHpfHz = raw ("preamp_eq_hpf_hz");
    rawPreampEqHpfSlope = raw ("preamp_eq_hpf_slope");
    rawPreampEqLoDb = raw ("preamp_eq_lo_db");
    rawPreampEqLoHz = raw ("preamp_eq_lo_hz");
    rawPreampEqHiDb = raw ("preamp_eq_hi_db");
    rawPreampEqHiHz = raw ("preamp_eq_hi_hz");
    rawPreampEqLpfOn = raw ("preamp_eq_lpf_on");
    rawPreampEqLpfHz = raw ("preamp_eq_lpf_hz");
    rawPreampEqLpfSlope = raw ("preamp_eq_lpf_slope");
    rawPreampEqMode = raw ("preamp_eq_mode");
    rawPreampEqB3On = raw ("preamp_eq_b3_on");

    for (int band = 0; band < 3; ++band)
    {
        rawPreampEqBandDb[static_cast<size_t> (band)] = raw (params::eqBandDbId (band));
        rawPreampEqBandHz[static_cast<size_t> (band)] = raw (params::eqBandHzId (band));
        rawPreampEqBandQ[static_cast<size_t> (band)] = raw (params::eqBandQId (band));
    }

    rawInTrim = raw ("in_trim");
    rawOutTrim = raw ("out_trim");
    rawTunerMute = raw ("tuner_mute");
    rawStereoMode = raw ("stereo_mode");
    rawPreampSmooth = raw ("preamp_smooth");
    rawCabHpfOn = raw ("cab_hpf_on");
    rawCabHpfHz = raw ("cab_hpf_hz");
    rawCabHpfSlope = raw ("cab_hpf_slope");
    rawCabLpfOn = raw ("cab_lpf_on");
    rawCabLpfHz = raw ("cab_lpf_hz");
    rawCabLpfSlope = raw ("cab_lpf_slope");
    rawCabTrimOn = raw ("cab_trim_on");
    rawCabTrim = raw ("cab_trim");
    rawCabPhase = raw ("cab_phase");
    rawLimiterCeiling = raw ("limiter_ceiling");
    rawOutBoost = raw ("out_boost");
    rawPreampBoost = raw ("preamp_boost");
    rawPreampSel1 = raw ("preamp_sel1");
    rawPreampSel2 = raw ("preamp_sel2");

    for (size_t row = 0; row < blockTable.size(); ++row)
    {
        const auto& block = blockTable[row];
        rawBlockOn[row] = block.onParameter != nullptr ? raw (block.onParameter) : nullptr;
        rawBlockPresent[row] = block.presentParameter != nullptr ? raw (block.presentParameter) : nullptr;
    }

    if (! product.tunerSwitch)
        rawBlockOn[BlockRow::tuner] = nullptr;

    rawGateThreshold = raw ("gate_threshold");
    rawGatePos = raw ("gate_pos");
    rawGateDecay = raw ("gate_decay");
    rawDelaySync = raw ("delay_sync");
    rawDelayTimeMs = raw ("delay_time_ms");
    rawDelayDiv = raw ("delay_div");
    rawDelayBpm = raw ("delay_bpm");
    rawDelayHostTempo = raw ("delay_host_tempo");
    rawDelayRepeats = raw ("delay_repeats");
    rawDelayDark = raw ("delay_dark");
    rawDelayOffset = raw ("delay_offset");
    rawDelayMix = raw ("delay_mix");
    rawReverbType = raw ("reverb_type");
    rawReverbMix = raw ("reverb_mix");
    rawReverbDecay = raw ("reverb_decay");
    rawReverbPredelay = raw ("reverb_predelay");
    rawDelayPlace = raw ("delay_place");
    rawReverbPlace = raw ("reverb_place");
    rawReverbHpfHz = raw ("reverb_hpf_hz");
    rawPackLevelComp = raw ("pack_level_comp");
    rawPreampGain = raw ("preamp_gain");

    const bool bassChain = product.chainKind == 1;

    if (bassChain || product.guitarCompressor)
    {
        rawComp = raw ("comp");
        rawCompAttack = raw ("comp_attack");
        rawCompRelease = raw ("comp_release");
        rawCompCharacter = raw ("comp_character");
        rawCompRatio = raw ("comp_ratio");
        rawCompThreshold = raw ("comp_threshold");
    }

    if (bassChain)
    {
        rawAmpBlendWet = raw ("amp_blend_wet");
        rawAmpBlendHz = raw ("amp_blend_hz");
        rawAmpBlendInvert = raw ("amp_blend_invert");
        rawCabMix = raw ("cab_mix");
        rawBassHpf = raw ("bass_hpf");
        rawBassHpfHz4 = raw ("bass_hpf_hz_4");
        rawBassHpfHz5 = raw ("bass_hpf_hz_5");
        rawBassLpf = raw ("bass_lpf");
        rawBassLpfHzFingers = raw ("bass_lpf_hz_fingers");
        rawBassLpfHzSlap = raw ("bass_lpf_hz_slap");
        rawOctave = raw ("octave");
        rawOctaveToneHz = raw ("octave_tone_hz");
        rawFilter = raw ("filter");
        rawFilterMode = raw ("filter_mode");
        rawFilterDirection = raw ("filter_direction");
        rawFilterResonance = raw ("filter_resonance");
        rawFilterRange = raw ("filter_range");
        rawFilterKeepLows = raw ("filter_keep_lows");
        rawFilterKeepHz = raw ("filter_keep_hz");
        rawFilterReleaseMs = raw ("filter_release_ms");
        rawChorus = raw ("chorus");
        rawChorusRateHz = raw ("chorus_rate_hz");
        rawChorusCrossoverHz = raw ("chorus_crossover_hz");
        rawBassHpfOn = raw ("bass_hpf_on");
        rawBassLpfOn = raw ("bass_lpf_on");
    }
    else if (product.guitarDrive)
    {
        rawDriveGain = raw ("drive_gain");
        rawDriveTone = raw ("drive_tone");
        rawDriveVolume = raw ("drive_volume");
    }
}
} // namespace kestruneamp
