// The values a channel gives its parameters, the tone-knob positions a switch carries, and the
// line-up node's channel switches and properties.
#include "Channels.h"
#include "LineupNode.h"
#include "ParameterWrite.h"

#include "capture/CapturedBlock.h"
#include "processor/AmpProcessor.h"
#include "processor/ControlPosition.h"
#include "processor/SavedState.h"
#include "tables/Choices.h"
#include "tables/ConsoleKeys.h"

namespace kestruneamp::channels
{
float Channels::channelValue (int channel, const juce::String& id) const
{
    if (const auto* record = settingsOf (*lineup, channel))
    {
        if (id == "reverb_type")
            return static_cast<float> (std::max (choices::reverbTypes.indexOf (record->reverbType), 0));
        if (id == "reverb_mix" && record->reverbMix)
            return *record->reverbMix;
        if (id == "delay_mix")
            return record->delayMix;
        if (id == "amp_blend_wet" && record->blend)
            return *record->blend;

        // The device's selectors and measured sections: only their own ids read the device.
        if (id.startsWith ("preamp_sel"))
            for (const auto& setting : deviceCaptures (channel))
                if (id == selectorParamId ("preamp", setting.selector))
                    return static_cast<float> (setting.valueIndex);

        if (id.startsWith ("preamp_meas"))
        {
            const auto sections = deviceSections (settingsChannel (*lineup, channel));
            for (size_t i = 0; i < sections.size(); ++i)
                if (id == "preamp_meas" + juce::String (i + 1))
                    return static_cast<float> (controlPosition (sections[i]));
        }
    }

    const auto* parameter = processor->parameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue()) : 0.0f;
}

ToneValues Channels::toneValues() const
{
    const int channel = currentChannel (*processor, *lineup);
    ToneValues values;
    for (size_t knob = 0; knob < values.size(); ++knob)
        if (const auto id = toneParameter (channel, static_cast<int> (knob)); id.isNotEmpty())
            values[knob] = parameterValue (*processor, id);
    return values;
}

void Channels::applyToneValues (int channel, const ToneValues& values)
{
    for (const auto& id : toneParameters)
    {
        std::optional<float> carried;
        for (size_t knob = 0; knob < values.size(); ++knob)
            if (toneParameter (channel, static_cast<int> (knob)) == id)
            {
                carried = values[knob];
                break;
            }

        writeParameter (*processor, id, carried ? *carried : channelValue (channel, id));
    }
}

bool Channels::switchOn (const AmpProcessor& processor, const juce::String& nodeType, int index)
{
    if (index < 0 || index >= static_cast<int> (switchKeys.size()))
        return false;
    return savedstate::flag (property (processor, nodeType, switchKeys[static_cast<size_t> (index)]));
}

void Channels::setSwitch (int index, bool on)
{
    if (index < 0 || index >= static_cast<int> (switchKeys.size()) || switchOn (*processor, lineup->stateTag, index) == on)
        return;
    lineupNode().setProperty (switchKeys[static_cast<size_t> (index)], on, nullptr);
}

juce::var Channels::property (const AmpProcessor& processor, const juce::String& nodeType, const juce::Identifier& name)
{
    const auto node = findLineupNode (processor, nodeType);
    return node.isValid() ? node.getProperty (name) : juce::var();
}

void Channels::setProperty (const juce::Identifier& name, const juce::var& value)
{
    // A missing property equals only a void value (juce::var would take it for 0 or false).
    const auto current = property (*processor, lineup->stateTag, name);
    if (current.isVoid() ? value.isVoid() : current == value)
        return;
    lineupNode().setProperty (name, value, nullptr);
}
} // namespace kestruneamp::channels
