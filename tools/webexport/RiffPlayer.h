#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestruneamp
{
// The live shot's riff thread: plays a one-channel riff through a processor in real time, in
// blocks of 256 samples, looping without a gap, until it is told to exit. Each block is
// processed under the processor's callback lock, so it never overlaps the host's or the device's
// own callback. Pacing keeps a running target time: it does not drift, and it catches up without
// sleeping when it falls behind. The buffers are made once before the loop.
class RiffPlayer : public juce::Thread
{
public:
    static constexpr int blockSize = 256;

    // The processor is not owned and must outlive the thread.
    RiffPlayer (juce::AudioProcessor& processor, juce::AudioBuffer<float> riff, double riffRate);
    ~RiffPlayer() override;

    void run() override;

private:
    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> riff;
    double riffRate;
};
} // namespace kestruneamp
