#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace kestrune::testing
{
// A processor that only holds parameters, so editor parts can be bound to real host parameters
// (gestures, attachments, normalised values) without the engine.
class ParameterHost : public juce::AudioProcessor
{
public:
    ParameterHost() = default;

    // Adds a parameter (owned by the host) and returns it.
    juce::AudioParameterBool& addSwitch (const juce::String& id, bool initial);
    juce::AudioParameterFloat& addValue (const juce::String& id, float lo, float hi, float initial);

    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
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
