#pragma once

#include "BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace kestrune::testing
{
// A processor that only holds parameters, so editor parts can be bound to real host parameters
// (gestures, attachments, normalised values) without the engine.
class ParameterHost : public BareProcessor
{
public:
    ParameterHost() = default;

    // Adds a parameter (owned by the host) and returns it.
    juce::AudioParameterBool& addSwitch (const juce::String& id, bool initial);
    juce::AudioParameterFloat& addValue (const juce::String& id, float lo, float hi, float initial);

    const juce::String getName() const override { return "ParameterHost"; }
};

// Records what happens to the parameters of a processor as the host sees it, in order: "begin id",
// "id=v" (the normalised value, two decimals) and "end id". A complete gesture reads
// { "begin id", "id=v", "end id" }.
class GestureRecorder : private juce::AudioProcessorListener
{
public:
    explicit GestureRecorder (juce::AudioProcessor& processor);
    ~GestureRecorder() override;

    std::vector<std::string> events;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::string idOf (int index) const;

    juce::AudioProcessor& processor;
};
} // namespace kestrune::testing
