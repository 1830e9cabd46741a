// Every parameter of every edition, in host order, against the layouts as specified: ID, kind,
// name, range, step, skew and default.
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
enum class Kind
{
    boolean,
    real,
    choice,
    integer
};
enum Edition
{
    A,
    B,
    C,
    D
};

struct Expected
{
    const char* id;
    Kind kind;
    const char* name;
    float start = 0, end = 1, step = 0, skew = 1;
    std::array<float, 4> defaults {}; // per edition; a choice's index, a switch's 0 or 1
    juce::StringArray choices;
};

std::array<float, 4> all (float v) { return { v, v, v, v }; }

Expected onOff (const char* id, const char* name, std::array<float, 4> d) { return { id, Kind::boolean, name, 0, 1, 0, 1, d, {} }; }
Expected onOff (const char* id, const char* name, bool d) { return onOff (id, name, all (d ? 1.0f : 0.0f)); }
Expected real (const char* id, const char* name, float start, float end, float step, float skew, std::array<float, 4> d)
{
    return { id, Kind::real, name, start, end, step, skew, d, {} };
}
Expected real (const char* id, const char* name, float start, float end, float step, float skew, float d)
{
    return real (id, name, start, end, step, skew, all (d));
}
Expected choice (const char* id, const char* name, juce::StringArray texts, std::array<float, 4> d)
{
    return { id, Kind::choice, name, 0, 0, 0, 1, d, std::move (texts) };
}
Expected choice (const char* id, const char* name, juce::StringArray texts, float d) { return choice (id, name, std::move (texts), all (d)); }
Expected integer (const char* id, const char* name, float maximum, float d) { return { id, Kind::integer, name, 0, maximum, 1, 1, all (d), {} }; }

const juce::StringArray slopes { "6", "12", "18", "24", "48" };
const juce::StringArray places { "PRE", "POST" };

std::vector<Expected> mainLayout()
{
    std::vector<Expected> p {
        onOff ("tuner_on", "Tuner", true),
        onOff ("tuner_mute", "Tuner Mute", false),
        onOff ("preamp_on", "Amp", true),
        onOff ("reverb_on", "Reverb", true),
        real ("in_trim", "Input Trim", -24, 24, 0.1f, 1, 0),
        real ("out_trim", "Output Trim", -24, 24, 0.1f, 1, 0),
        onOff ("limiter_on", "Limiter", true),
        real ("limiter_ceiling", "Limiter Ceiling", -3, -0.1f, 0.1f, 1, -0.3f),
        real ("out_boost", "Boost Level", -3, 9, 1, 1, 3),
        onOff ("gate_on", "Gate", false),
        real ("gate_threshold", "Gate Threshold", -80, -10, 1, 1, -50),
        choice ("gate_pos", "Gate Mute At", { "Start", "End" }, 1),
        choice ("gate_decay", "Gate Decay", { "Normal", "Metal" }, 0),
        choice ("preamp_eq_mode", "Amp EQ", { "Device Tone", "Universal EQ" }, 0),
        onOff ("preamp_smooth", "Amp Smooth", false),
        integer ("preamp_sel1", "Amp Select 1", 15, 0),
        integer ("preamp_sel2", "Amp Select 2", 15, 0),
        integer ("preamp_device", "Amp Device", 127, 0),
        real ("preamp_meas1", "Amp 1", 0, 1, 0.001f, 1, 0.5f),
        real ("preamp_meas2", "Amp 2", 0, 1, 0.001f, 1, 0.5f),
        real ("preamp_meas3", "Amp 3", 0, 1, 0.001f, 1, 0.5f),
        real ("preamp_meas4", "Amp 4", 0, 1, 0.001f, 1, 0.5f),
        real ("preamp_meas5", "Amp 5", 0, 1, 0.001f, 1, 0.5f),
        real ("preamp_meas6", "Amp 6", 0, 1, 0.001f, 1, 0.5f),
        real ("preamp_gain", "Gain", 0, 10, 0.01f, 1, 5),
        onOff ("preamp_boost", "Amp Boost", false),
        onOff ("preamp_eq_hpf_on", "Amp EQ HPF", false),
        real ("preamp_eq_hpf_hz", "Amp EQ HPF Freq", 0, 1000, 0.1f, 0.27443454f, 80),
        choice ("preamp_eq_hpf_slope", "Amp EQ HPF Slope", slopes, 1),
        onOff ("preamp_eq_lpf_on", "Amp EQ LPF", false),
        real ("preamp_eq_lpf_hz", "Amp EQ LPF Freq", 1200, 20000, 0.1f, 0.6816047f, 10000),
        choice ("preamp_eq_lpf_slope", "Amp EQ LPF Slope", slopes, 1),
        real ("preamp_eq_lo_db", "Amp EQ Lo", -15, 15, 0.1f, 1, 0),
        real ("preamp_eq_lo_hz", "Amp EQ Lo Freq", 30, 500, 0.1f, 0.3640025f, 100),
        real ("preamp_eq_hi_db", "Amp EQ Hi", -15, 15, 0.1f, 1, 0),
        real ("preamp_eq_hi_hz", "Amp EQ Hi Freq", 1500, 16000, 0.1f, 0.5923974f, 8000),
        real ("preamp_eq_b1_db", "Amp EQ B1", -15, 15, 0.1f, 1, 0),
        real ("preamp_eq_b1_hz", "Amp EQ B1 Freq", 60, 3000, 0.1f, 0.32131514f, { 1000, 400, 400, 1000 }),
        real ("preamp_eq_b1_q", "Amp EQ B1 Q", 0.3f, 6, 0.01f, 0.5f, 1),
        real ("preamp_eq_b2_db", "Amp EQ B2", -15, 15, 0.1f, 1, 0),
        real ("preamp_eq_b2_hz", "Amp EQ B2 Freq", 300, 12000, 0.1f, 0.41477716f, 2500),
        real ("preamp_eq_b2_q", "Amp EQ B2 Q", 0.3f, 6, 0.01f, 0.5f, 1),
        onOff ("preamp_eq_b3_on", "Amp EQ B3", false),
        real ("preamp_eq_b3_db", "Amp EQ B3", -15, 15, 0.1f, 1, 0),
        real ("preamp_eq_b3_hz", "Amp EQ B3 Freq", 100, 12000, 0.1f, 0.49095735f, 3000),
        real ("preamp_eq_b3_q", "Amp EQ B3 Q", 1, 18, 0.01f, 0.5f, 8),
        onOff ("cab_on", "Cabinet", true),
        onOff ("cab_hpf_on", "Cab HPF", false),
        real ("cab_hpf_hz", "Cab HPF Hz", 0, 1000, 1, 0.5f, 80),
        choice ("cab_hpf_slope", "Cab HPF Slope", slopes, 1),
        onOff ("cab_lpf_on", "Cab LPF", false),
        real ("cab_lpf_hz", "Cab LPF Hz", 1200, 20000, 10, 0.5f, 7000),
        choice ("cab_lpf_slope", "Cab LPF Slope", slopes, 1),
        onOff ("cab_trim_on", "Cab Trim", false),
        real ("cab_trim", "Cab Trim Length", 0.001f, 1, 0.001f, 1, 1),
        onOff ("cab_phase", "Cab Phase", false),
        choice ("stereo_mode", "Stereo Mode", { "Mono", "Stereo", "Stereo Space" }, 0),
        onOff ("pack_level_comp", "Pack Level Comp", true),
        choice ("cab_ir", "Cabinet IR", {}, 29), // 31 factory titles, checked by count
        onOff ("delay_on", "Delay", true),
        onOff ("delay_sync", "Delay Sync", true),
        onOff ("delay_host_tempo", "Delay Follows Host", true),
        choice ("delay_div", "Delay Division", { "1/1", "1/2.", "1/2", "1/2T", "1/4.", "1/4", "1/4T", "1/8.", "1/8", "1/8T", "1/16.", "1/16", "1/16T" }, 5),
        real ("delay_bpm", "Delay BPM", 40, 240, 0.1f, 1, 120),
        real ("delay_time_ms", "Delay Time", 20, 2000, 1, 0.5f, 350),
        real ("delay_repeats", "Delay Repeats", 0, 100, 0.1f, 1, 35),
        real ("delay_dark", "Delay Dark", 0, 100, 0.1f, 1, 45),
        real ("delay_offset", "Delay Offset", -30, 30, 0.1f, 1, 0),
        real ("delay_mix", "Delay Mix", 0, 100, 0.1f, 1, 0),
        choice ("delay_place", "Delay Place", places, 0),
        choice ("reverb_type", "Reverb", { "Ambience", "Room", "Hall", "Plate", "Spring", "Modulated" }, 3),
        real ("reverb_mix", "Mix", 0, 100, 0.1f, 1, { 30, 0, 0, 30 }),
        real ("reverb_decay", "Reverb Decay", 0.5f, 2, 0.01f, 0.63092977f, 1),
        real ("reverb_predelay", "Reverb Predelay", 0, 100, 1, 1, 0),
        real ("reverb_hpf_hz", "Reverb HPF Hz", 40, 500, 0.1f, 0.3962653f, 120),
        choice ("reverb_place", "Reverb Place", places, 0),
    };
    return p;
}

std::vector<Expected> blockLayout()
{
    return {
        onOff ("comp_on", "Comp", true),
        real ("comp", "Comp Mix", 0, 1, 0.001f, 1, 0.75f),
        choice ("comp_attack", "Comp Attack", { "Slow", "Med", "Fast" }, 1),
        choice ("comp_release", "Comp Release", { "Auto", "Fast", "Slow" }, 0),
        choice ("comp_character", "Comp Character", { "Smooth", "Punchy", "Opto", "FET", "Squash" }, 2),
        real ("comp_threshold", "Comp Threshold", -48, 0, 0.1f, 1, -24),
        real ("comp_ratio", "Comp Ratio", 1.5f, 10, 0.01f, 0.5f, 4),
        onOff ("octave_on", "Octave", true),
        real ("octave", "Octave Amount", 0, 1, 0.001f, 1, 0),
        real ("octave_tone_hz", "Octave Tone Hz", 30, 2000, 0.1f, 0.2246117f, 120),
        onOff ("filter_on", "Envelope", true),
        real ("filter", "Envelope Amount", 0, 1, 0.001f, 1, 0),
        choice ("filter_mode", "Envelope Mode", { "LP", "BP" }, 0),
        choice ("filter_direction", "Envelope Direction", { "Up", "Down" }, 0),
        real ("filter_resonance", "Envelope Resonance", 0.5f, 12, 0.01f, 0.5f, 4),
        choice ("filter_range", "Envelope Range", { "Low", "Mid", "High" }, 1),
        onOff ("filter_keep_lows", "Envelope Keep Lows", true),
        real ("filter_keep_hz", "Envelope Keep Lows Hz", 80, 300, 1, 1, 150),
        real ("filter_release_ms", "Envelope Release ms", 5, 2000, 1, 0.4f, 120),
        onOff ("chorus_on", "Chorus", true),
        real ("chorus", "Chorus Amount", 0, 1, 0.001f, 1, 0),
        real ("chorus_rate_hz", "Chorus Rate Hz", 0.05f, 10, 0.01f, 0.4f, 0.7f),
        real ("chorus_crossover_hz", "Chorus Crossover Hz", 200, 500, 0.1f, 0.6309298f, 200),
        onOff ("octave_present", "Octave In Strip", true),
        onOff ("filter_present", "Envelope In Strip", { 1, 0, 0, 1 }),
        onOff ("chorus_present", "Chorus In Strip", true),
        onOff ("delay_present", "Delay In Strip", false),
        onOff ("reverb_present", "Reverb In Strip", { 0, 1, 1, 0 }),
        real ("amp_blend_wet", "Amp Blend", 0, 1, 0.001f, 1, { 1, 0.8f, 0.8f, 1 }),
        real ("amp_blend_hz", "Amp Blend Hz", 80, 250, 0.1f, 0.7811841f, 150),
        onOff ("amp_blend_invert", "Amp Blend Invert", false),
        real ("cab_mix", "Cab Mix", 0, 100, 0.1f, 1, 70),
        onOff ("bass_hpf_on", "Bass HPF On", true),
        choice ("bass_hpf", "Bass HPF", { "5 Str", "4 Str" }, 0),
        real ("bass_hpf_hz_4", "Bass HPF 4 Hz", 20, 60, 0.1f, 1, 32),
        real ("bass_hpf_hz_5", "Bass HPF 5 Hz", 15, 45, 0.1f, 1, 22),
        onOff ("bass_lpf_on", "Bass LPF On", { 0, 1, 1, 1 }), // edition A: no device installed
        choice ("bass_lpf", "Bass LPF", { "Fingers", "Slap" }, 0),
        real ("bass_lpf_hz_fingers", "Bass LPF Fingers Hz", 2000, 8000, 0.1f, 0.791744f, 4500),
        real ("bass_lpf_hz_slap", "Bass LPF Slap Hz", 5000, 16000, 0.1f, 0.7754904f, 9500),
    };
}

std::vector<Expected> editionLayout (Edition edition)
{
    auto layout = mainLayout();

    if (edition == B)
    {
        layout.push_back (choice ("quor_channel", "Channel", { "SLOW", "FAST" }, 0));
        layout.push_back (real ("quor_presence", "Presence", 0, 1, 0.001f, 1, 0.2f));
    }
    else if (edition == C)
        layout.push_back (choice ("fathomel_channel", "Channel", { "CLEAN", "DIRT", "DRIVE" }, 1));
    else if (edition == D)
        layout.push_back (choice ("walker_channel", "Channel", { "B15", "SVT" }, 1));

    for (auto& p : blockLayout())
        layout.push_back (std::move (p));

    layout.push_back (onOff ("bypass", "Bypass", false));
    return layout;
}

void expectParameter (const juce::AudioProcessorParameter& parameter, const Expected& e, Edition edition)
{
    SCOPED_TRACE (e.id);
    const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter);
    ASSERT_NE (ranged, nullptr);

    EXPECT_EQ (ranged->getParameterID(), e.id);
    EXPECT_EQ (ranged->getVersionHint(), 1);
    EXPECT_EQ (ranged->getName (100), e.name);
    EXPECT_TRUE (ranged->getLabel().isEmpty());

    const auto& range = ranged->getNormalisableRange();
    const float expectedDefault = e.defaults[static_cast<size_t> (edition)];

    switch (e.kind)
    {
        case Kind::boolean:
            EXPECT_NE (dynamic_cast<const juce::AudioParameterBool*> (ranged), nullptr);
            EXPECT_EQ (ranged->getDefaultValue(), expectedDefault);
            break;

        case Kind::real:
            EXPECT_NE (dynamic_cast<const juce::AudioParameterFloat*> (ranged), nullptr);
            EXPECT_FLOAT_EQ (range.start, e.start);
            EXPECT_FLOAT_EQ (range.end, e.end);
            EXPECT_FLOAT_EQ (range.interval, e.step);
            EXPECT_FLOAT_EQ (range.skew, e.skew);
            EXPECT_FALSE (range.symmetricSkew);
            EXPECT_NEAR (range.convertFrom0to1 (ranged->getDefaultValue()), expectedDefault, std::abs (expectedDefault) * 1e-5f + 1e-5f);
            break;

        case Kind::choice:
        {
            const auto* choiceParameter = dynamic_cast<const juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (choiceParameter, nullptr);
            if (e.choices.isEmpty())
                EXPECT_EQ (choiceParameter->choices.size(), 31);
            else
                EXPECT_EQ (choiceParameter->choices, e.choices);
            EXPECT_EQ (juce::roundToInt (range.convertFrom0to1 (ranged->getDefaultValue())), juce::roundToInt (expectedDefault));
            break;
        }

        case Kind::integer:
            EXPECT_NE (dynamic_cast<const juce::AudioParameterInt*> (ranged), nullptr);
            EXPECT_EQ (range.start, 0.0f);
            EXPECT_EQ (range.end, e.end);
            EXPECT_EQ (juce::roundToInt (range.convertFrom0to1 (ranged->getDefaultValue())), juce::roundToInt (expectedDefault));
            break;
    }
}

const kestruneamp::Product& productOf (Edition edition)
{
    switch (edition)
    {
        case A: return kestruneamp::editions::kestruneBass();
        case B: return kestruneamp::editions::quorvaleBass();
        case C: return kestruneamp::editions::marluneBass();
        case D: return kestruneamp::editions::cindralBass();
    }
    return kestruneamp::editions::kestruneBass();
}
} // namespace

TEST (ParameterLayout, everyEditionHasEveryParameterInOrderWithItsRangeAndDefault)
{
    const std::array<size_t, 4> counts { 117, 119, 118, 118 }; // 116/118/117/117 plus "bypass"

    for (const auto edition : { A, B, C, D })
    {
        SCOPED_TRACE (productOf (edition).name);
        kestruneamp::AmpProcessor processor (productOf (edition));
        const auto expected = editionLayout (edition);
        const auto& parameters = processor.getParameters();

        ASSERT_EQ (static_cast<size_t> (parameters.size()), counts[static_cast<size_t> (edition)]);
        ASSERT_EQ (expected.size(), counts[static_cast<size_t> (edition)]);

        for (size_t i = 0; i < expected.size(); ++i)
            expectParameter (*parameters[static_cast<int> (i)], expected[i], edition);
    }
}

TEST (ParameterLayout, skewsPutTheirCentresAtMidTravel)
{
    kestruneamp::AmpProcessor processor (kestruneamp::editions::kestruneBass());
    const struct
    {
        const char* id;
        float centre;
    } cases[] {
        { "octave_tone_hz", 120 },
        { "chorus_crossover_hz", 300 },
        { "amp_blend_hz", 150 },
        { "preamp_eq_hpf_hz", 80 },
        { "preamp_eq_b1_hz", 400 },
        { "reverb_decay", 1 },
        { "bass_lpf_hz_slap", 9500 },
    };

    for (const auto& c : cases)
    {
        const auto& range = processor.parameters().getParameter (c.id)->getNormalisableRange();
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, c.centre * 1e-4f) << c.id;
    }
}
