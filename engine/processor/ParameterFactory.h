#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>

// Appending the framework's parameter kinds to a layout the way every layout of this system makes
// them: version hint 1, no unit label, the framework's default attributes and value texts.
namespace kestruneamp::params
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

inline constexpr int versionHint = 1;

// The skew that puts centre at the middle of the normalised range, rounded to a float.
inline float skewForCentre (double start, double end, double centre)
{
    return static_cast<float> (std::log (0.5) / std::log ((centre - start) / (end - start)));
}

inline void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, versionHint }, name, defaultValue));
}

inline void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
                      float start, float end, float step, float skew, float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, versionHint }, name,
                                                             juce::NormalisableRange<float> (start, end, step, skew),
                                                             defaultValue));
}

inline void addChoice (Layout& layout, const juce::String& id, const juce::String& name,
                       const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, versionHint }, name, choices, defaultIndex));
}

inline void addInt (Layout& layout, const juce::String& id, const juce::String& name, int maximum, int defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, versionHint }, name, 0, maximum, defaultValue));
}
} // namespace kestruneamp::params
