#include "BlockLayout.h"

#include "tables/Choices.h"

namespace kestruneamp::params
{
namespace
{
void addCompressor (Layout& layout, const LayoutOptions& options)
{
    addBool (layout, "comp_on", "Comp", options.compOn);
    addFloat (layout, "comp", "Comp Mix", 0.0f, 1.0f, 0.001f, 1.0f, options.compMix);
    addChoice (layout, "comp_attack", "Comp Attack", choices::compAttacks, 1);
    addChoice (layout, "comp_release", "Comp Release", choices::compReleases, 0);
    addChoice (layout, "comp_character", "Comp Character", choices::compCharacters,
               std::max (choices::compCharacters.indexOf ("Opto"), 0));
    addFloat (layout, "comp_threshold", "Comp Threshold", -48.0f, 0.0f, 0.1f, 1.0f, -24.0f);
    addFloat (layout, "comp_ratio", "Comp Ratio", 1.5f, 10.0f, 0.01f, 0.5f, 4.0f);
}

void addOctaveAndEnvelope (Layout& layout)
{
    addBool (layout, "octave_on", "Octave", true);
    addFloat (layout, "octave", "Octave Amount", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addFloat (layout, "octave_tone_hz", "Octave Tone Hz", 30.0f, 2000.0f, 0.1f, skewForCentre (30, 2000, 120), 120.0f);

    addBool (layout, "filter_on", "Envelope", true);
    addFloat (layout, "filter", "Envelope Amount", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addChoice (layout, "filter_mode", "Envelope Mode", choices::filterModes, 0);
    addChoice (layout, "filter_direction", "Envelope Direction", choices::filterDirections, 0);
    addFloat (layout, "filter_resonance", "Envelope Resonance", 0.5f, 12.0f, 0.01f, 0.5f, 4.0f);
    addChoice (layout, "filter_range", "Envelope Range", choices::filterRanges, 1);
    addBool (layout, "filter_keep_lows", "Envelope Keep Lows", true);
    addFloat (layout, "filter_keep_hz", "Envelope Keep Lows Hz", 80.0f, 300.0f, 1.0f, 1.0f, 150.0f);
    addFloat (layout, "filter_release_ms", "Envelope Release ms", 5.0f, 2000.0f, 1.0f, 0.4f, 120.0f);
}

void addChorus (Layout& layout)
{
    addBool (layout, "chorus_on", "Chorus", true);
    addFloat (layout, "chorus", "Chorus Amount", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addFloat (layout, "chorus_rate_hz", "Chorus Rate Hz", 0.05f, 10.0f, 0.01f, 0.4f, 0.7f);
    // The crossover starts at its lower end, below the centre of its travel.
    addFloat (layout, "chorus_crossover_hz", "Chorus Crossover Hz", 200.0f, 500.0f, 0.1f, skewForCentre (200, 500, 300), 200.0f);
}

void addStripSwitches (Layout& layout, const LayoutOptions& options)
{
    addBool (layout, "octave_present", "Octave In Strip", true);
    addBool (layout, "filter_present", "Envelope In Strip", options.filterPresent);
    addBool (layout, "chorus_present", "Chorus In Strip", true);
    addBool (layout, "delay_present", "Delay In Strip", false);
    addBool (layout, "reverb_present", "Reverb In Strip", options.reverbPresent);
}

void addBlendAndBassFilters (Layout& layout, const LayoutOptions& options)
{
    addFloat (layout, "amp_blend_wet", "Amp Blend", 0.0f, 1.0f, 0.001f, 1.0f, options.ampBlendWet);
    addFloat (layout, "amp_blend_hz", "Amp Blend Hz", 80.0f, 250.0f, 0.1f, skewForCentre (80, 250, 150), 150.0f);
    addBool (layout, "amp_blend_invert", "Amp Blend Invert", false);
    addFloat (layout, "cab_mix", "Cab Mix", 0.0f, 100.0f, 0.1f, 1.0f, 70.0f);

    addBool (layout, "bass_hpf_on", "Bass HPF On", true);
    addChoice (layout, "bass_hpf", "Bass HPF", choices::stringCounts, static_cast<int> (BassHpf::fiveStrings));
    addFloat (layout, "bass_hpf_hz_4", "Bass HPF 4 Hz", 20.0f, 60.0f, 0.1f, 1.0f, 32.0f);
    addFloat (layout, "bass_hpf_hz_5", "Bass HPF 5 Hz", 15.0f, 45.0f, 0.1f, 1.0f, 22.0f);
    addBool (layout, "bass_lpf_on", "Bass LPF On", options.bassLpfOn);
    addChoice (layout, "bass_lpf", "Bass LPF", choices::playingStyles, static_cast<int> (BassLpf::fingers));
    addFloat (layout, "bass_lpf_hz_fingers", "Bass LPF Fingers Hz", 2000.0f, 8000.0f, 0.1f, skewForCentre (2000, 8000, 4500), 4500.0f);
    addFloat (layout, "bass_lpf_hz_slap", "Bass LPF Slap Hz", 5000.0f, 16000.0f, 0.1f, skewForCentre (5000, 16000, 9500), 9500.0f);
}
} // namespace

void addBlockParameters (Layout& layout, const LayoutOptions& options)
{
    addCompressor (layout, options);
    addOctaveAndEnvelope (layout);
    addChorus (layout);
    addStripSwitches (layout, options);
    addBlendAndBassFilters (layout, options);
}
} // namespace kestruneamp::params
