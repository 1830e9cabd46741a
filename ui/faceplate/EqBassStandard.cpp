// The EQ section's standards: where its controls go on the host, and in the bass standard the
// string-count and playing-style switches and the bass filter menus that stand in for the EQ's own
// high-pass and low-pass filters.

#include "BlockFrame.h"
#include "EqSection.h"

#include "tables/Choices.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
int roundedValue (const juce::RangedAudioParameter* p)
{
    return p != nullptr ? static_cast<int> (std::lround (p->convertFrom0to1 (p->getValue()))) : 0;
}

void setIndexOf (ToggleSwitch& sw, int index)
{
    index = std::clamp (index, 0, std::max (sw.labels.size() - 1, 0));
    if (index == sw.index)
        return;
    sw.index = index;
    sw.repaint();
}

bass::Menu filterMenu (juce::AudioProcessorValueTreeState& tree, const char* onId, bool highPass)
{
    bass::Menu m;
    bass::addToggle (m, m.menu, tree, onId, "ON");
    m.menu.addSeparator();
    if (highPass)
        bass::addHpf (m, m.menu, tree);
    else
        bass::addLpf (m, m.menu, tree);
    bass::addReset (m, tree, highPass ? "HPF" : "LPF");
    return m;
}
} // namespace

bass::Menu EqSection::hpfMenu (juce::AudioProcessorValueTreeState& tree)
{
    return filterMenu (tree, "bass_hpf_on", true);
}

bass::Menu EqSection::lpfMenu (juce::AudioProcessorValueTreeState& tree)
{
    return filterMenu (tree, "bass_lpf_on", false);
}

void EqSection::setStandard (int eqStandard, BlockFrame& frame)
{
    standard = eqStandard;
    if (standard == 1)
    {
        buildBands (toneBands (1));

        if (auto* p = parameter ("bass_hpf_on"))
            hpfSwitch.attach (*p);
        if (auto* p = parameter ("bass_lpf_on"))
            lpfSwitch.attach (*p);
        for (const char* id : { "bass_hpf", "bass_lpf", "bass_hpf_on", "bass_lpf_on", "bass_hpf_hz_4", "bass_hpf_hz_5",
                                "bass_lpf_hz_fingers", "bass_lpf_hz_slap" })
            refreshAttachments.push_back (attach (id));

        auto* strings = parameter ("bass_hpf");
        auto* style = parameter ("bass_lpf");
        hpfSlope.getText = [strings] { return roundedValue (strings) == 1 ? "4 STR" : "5 STR"; };
        lpfSlope.getText = [style] { return roundedValue (style) == 1 ? "SLAP" : "FINGERS"; };
        hpfSlope.onPress = [this] (const juce::MouseEvent&) { bass::show (hpfMenu (parameters), &hpfSlope); };
        lpfSlope.onPress = [this] (const juce::MouseEvent&) { bass::show (lpfMenu (parameters), &lpfSlope); };

        setStandardSwitches();

        if (strings != nullptr)
        {
            bassHpfAttachment = std::make_unique<juce::ParameterAttachment> (
                *strings, [this] (float v) { setIndexOf (strSwitch, std::lround (v) == 1 ? 0 : 1); }, nullptr);
            bassHpfAttachment->sendInitialUpdate();
        }
        if (style != nullptr)
        {
            bassLpfAttachment = std::make_unique<juce::ParameterAttachment> (
                *style, [this] (float v) { setIndexOf (stylSwitch, static_cast<int> (std::lround (v))); }, nullptr);
            bassLpfAttachment->sendInitialUpdate();
        }

        for (auto* c : filterControls())
            frame.keepLit (*c);
        refreshCurve();
    }

    frame.addAndMakeVisible (curve);
    host = &frame;
    for (auto& knob : knobs)
        frame.addAndMakeVisible (*knob);
    for (auto* c : filterControls())
        frame.addAndMakeVisible (*c);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &strSwitch, &stylSwitch, &pairName })
    {
        c->setVisible (false);
        frame.addChildComponent (*c);
    }
    pairName.setInterceptsMouseClicks (false, false);
    pairName.setVisible (hasPair());
}

void EqSection::setStandardSwitches()
{
    struct Setup
    {
        ToggleSwitch& sw;
        const char* caption;
        const char* names[2];
        juce::String tooltip;
    };
    for (const auto& s : { Setup { strSwitch, "STR", { "4", "5" }, choices::bassHpfHelp },
                           Setup { stylSwitch, "STYL", { "F", "S" }, choices::bassLpfHelp } })
    {
        s.sw.captionLeft = true;
        s.sw.compact = true;
        s.sw.caption = s.caption;
        s.sw.labels = { s.names[0], s.names[1] };
        s.sw.setTooltip (s.tooltip);
        s.sw.repaint();
    }

    strSwitch.onPopup = [this] { bass::show (hpfMenu (parameters), &strSwitch); };
    stylSwitch.onPopup = [this] { bass::show (lpfMenu (parameters), &stylSwitch); };

    // A pick switches the cut on first when it is off: two gestures, one undo step.
    const auto pick = [this] (const char* onId, juce::ParameterAttachment* attachment, float value, const char* label) {
        beginWorkspaceEdit (label);
        if (auto* on = parameter (onId); on != nullptr && on->getValue() < 0.5f)
        {
            on->beginChangeGesture();
            on->setValueNotifyingHost (1.0f);
            on->endChangeGesture();
        }
        if (attachment != nullptr)
            attachment->setValueAsCompleteGesture (value);
        endWorkspaceEdit();
    };
    strSwitch.onChange = [this, pick] (int position) {
        pick ("bass_hpf_on", bassHpfAttachment.get(), position != 0 ? 0.0f : 1.0f, "String count");
    };
    stylSwitch.onChange = [this, pick] (int position) {
        pick ("bass_lpf_on", bassLpfAttachment.get(), static_cast<float> (position), "Playing style");
    };
}
} // namespace kestruneamp
