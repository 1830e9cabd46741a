#include "BlockMenus.h"
#include "kit/ParameterGesture.h"

#include "kit/NumberText.h"
#include "processor/BlockTable.h"

#include <cmath>

namespace kestruneamp::bass
{
namespace
{
void gestureWrite (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    writePlainAsGesture (state.getParameter (id), value);
}

float plainValue (juce::AudioProcessorValueTreeState& state, const char* id, float missing)
{
    const auto* p = state.getParameter (id);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : missing;
}

void addCleanLows (Menu& m, juce::AudioProcessorValueTreeState& state)
{
    const auto* keep = state.getParameter ("filter_keep_lows");
    const bool on = keep != nullptr && keep->getValue() > 0.5f;
    const auto hz = plainValue (state, "filter_keep_hz", 0.0f);
    juce::PopupMenu sub;
    sub.addItem (m.add ([&state] { gestureWrite (state, "filter_keep_lows", 0.0f); }), "OFF", true, ! on);
    for (const float v : { 80.0f, 120.0f, 150.0f, 200.0f, 300.0f })
        sub.addItem (m.add ([&state, v] {
            gestureWrite (state, "filter_keep_hz", v);
            gestureWrite (state, "filter_keep_lows", 1.0f);
        }),
                     formatHz (v), true, on && std::abs (hz - v) < 0.5f);
    m.menu.addSubMenu ("CLEAN LOWS", sub, true);
}
} // namespace

juce::String shortNumber (float value)
{
    const auto r = std::nearbyint (value);
    if (std::abs (value - r) >= 0.0001f)
        return fixedText (value, 1);
    return juce::String (static_cast<long long> (r));
}

Menu filterMenu (juce::AudioProcessorValueTreeState& state, Menu m)
{
    addChoices (m, state, "filter_mode", "MODE");
    addChoices (m, state, "filter_direction", "DIRECTION");
    addStepsMenu (m, state, "filter_resonance", "RESONANCE", { 1, 2, 4, 6, 8, 12 },
                  [] (float v) { return "Q " + shortNumber (v); });
    addCleanLows (m, state);
    return m;
}

Menu delayMenu (juce::AudioProcessorValueTreeState& state, Menu m)
{
    addToggle (m, m.menu, state, "delay_sync", "SYNC");
    addChoices (m, state, "delay_div", "DIVISION");
    addStepsMenu (m, state, "delay_time_ms", "TIME (FREE)", { 60, 120, 250, 350, 375, 500, 750, 1000, 1500 }, formatMs);
    addToggle (m, m.menu, state, "delay_host_tempo", "HOST TEMPO");
    addStepsMenu (m, state, "delay_bpm", "BPM", { 60, 80, 90, 100, 120, 140, 160 },
                  [] (float v) { return shortNumber (v) + " BPM"; });
    addStepsMenu (m, state, "delay_repeats", "REPEATS", { 0, 15, 25, 35, 50, 65, 80 }, formatPercent);
    addStepsMenu (m, state, "delay_dark", "DARK", { 0, 15, 30, 45, 60, 80 }, formatPercent);
    addStepsMenu (m, state, "delay_offset", "OFFSET", { -20, -10, -5, 0, 5, 10, 20 }, formatMs);
    addChoices (m, state, "delay_place", "PLACE");
    return m;
}

Menu reverbMenu (juce::AudioProcessorValueTreeState& state, Menu m)
{
    addChoices (m, state, "reverb_type", "TYPE");
    addStepsMenu (m, state, "reverb_decay", "DECAY", { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f },
                  [] (float v) { return fixedText (v, 2) + " x"; });
    addStepsMenu (m, state, "reverb_predelay", "PRE-DELAY", { 0, 10, 20, 40, 60, 100 }, formatMs);
    addChoices (m, state, "reverb_place", "PLACE");
    return m;
}

Menu ampMenu (juce::AudioProcessorValueTreeState& state, Menu m)
{
    addStepsMenu (m, state, "amp_blend_hz", "BLEND CROSSOVER", { 80, 100, 120, 150, 180, 200, 250 }, formatHz);
    juce::PopupMenu hpf;
    addToggle (m, hpf, state, "bass_hpf_on", "HPF ON");
    addHpf (m, hpf, state);
    m.menu.addSubMenu ("HPF", hpf, true);
    juce::PopupMenu lpf;
    addToggle (m, lpf, state, "bass_lpf_on", "LPF ON");
    addLpf (m, lpf, state);
    m.menu.addSubMenu ("LPF", lpf, true);
    return m;
}

Menu cabMenu (juce::AudioProcessorValueTreeState& state, Menu m)
{
    // Halves round to even, as the mix's own readout does.
    addStepsMenu (m, state, "cab_mix", "MIX", { 0, 30, 50, 70, 80, 90, 100 },
                  [] (float v) { return juce::String (static_cast<long long> (std::nearbyint (v))) + " % CAB"; });
    addToggle (m, m.menu, state, "cab_trim_on", "TRIM");
    addStepsMenu (m, state, "cab_trim", "TRIM KEEPS", { 0.1f, 0.25f, 0.5f, 0.75f, 1.0f }, [] (float v) {
        return juce::String (juce::roundToInt (v * 100.0f)) + " % of the IR";
    });
    return m;
}

Menu menuFor (juce::AudioProcessorValueTreeState& state, const juce::String& label)
{
    Menu m;
    for (const auto& row : blockTable)
        if (label == row.label && row.onParameter != nullptr)
        {
            addToggle (m, m.menu, state, row.onParameter, "ON");
            m.menu.addSeparator();
        }

    if (label == "COMP")
    {
        addChoices (m, state, "comp_attack", "ATTACK");
        addChoices (m, state, "comp_release", "RELEASE");
    }
    else if (label == "ENVELOPE")
        m = filterMenu (state, std::move (m));
    else if (label == "DELAY")
        m = delayMenu (state, std::move (m));
    else if (label == "REVERB")
        m = reverbMenu (state, std::move (m));
    else if (label == "AMP")
        m = ampMenu (state, std::move (m));
    else if (label == "CAB IR")
        m = cabMenu (state, std::move (m));
    else if (label != "OCTAVE" && label != "CHORUS")
        return {};

    addReset (m, state, label);
    return m;
}
} // namespace kestruneamp::bass
