#include "GestureRecorder.h"

namespace kestrune::testing
{
juce::AudioParameterBool& ParameterHost::addSwitch (const juce::String& id, bool initial)
{
    auto parameter = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, id, initial);
    auto& result = *parameter;
    addParameter (parameter.release());
    return result;
}

juce::AudioParameterFloat& ParameterHost::addValue (const juce::String& id, float lo, float hi, float initial)
{
    auto parameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, lo, hi, initial);
    auto& result = *parameter;
    addParameter (parameter.release());
    return result;
}

GestureRecorder::GestureRecorder (juce::AudioProcessor& watched) : processor (watched)
{
    processor.addListener (this);
}

GestureRecorder::~GestureRecorder()
{
    processor.removeListener (this);
}

std::string GestureRecorder::idOf (int index) const
{
    if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (processor.getParameters()[index]))
        return withId->getParameterID().toStdString();
    return std::to_string (index);
}

void GestureRecorder::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    // Two decimals in integer arithmetic: no locale, no float formatting.
    const auto hundredths = juce::roundToInt (value * 100.0f);
    const auto digits = std::to_string (hundredths % 100);
    events.push_back (idOf (index) + "=" + std::to_string (hundredths / 100) + "." + (digits.size() < 2 ? "0" : "") + digits);
}

void GestureRecorder::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    events.push_back ("begin " + idOf (index));
}

void GestureRecorder::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    events.push_back ("end " + idOf (index));
}
} // namespace kestrune::testing
