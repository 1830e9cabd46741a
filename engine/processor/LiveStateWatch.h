#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace kestruneamp
{
// Calls back on every change of a parameter's value, on whatever thread sets it (the audio thread
// for host automation): the processor's workspace then copies the live state only after a change,
// and its resting timer wakes. Listens to every parameter the processor holds when the watch is
// built, and to nothing after it is gone. Owned by the processor.
class LiveStateWatch final : private juce::AudioProcessorParameter::Listener
{
public:
    // The callback must neither lock nor allocate: the audio thread calls it.
    LiveStateWatch (juce::AudioProcessor& processor, std::function<void()> changed);
    ~LiveStateWatch() override;

private:
    void parameterValueChanged (int, float) override { changed(); }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    const std::function<void()> changed;

    JUCE_DECLARE_NON_COPYABLE (LiveStateWatch)
};
} // namespace kestruneamp
