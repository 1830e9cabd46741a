#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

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

    // The pace's clock (milliseconds) and its wait: the high-resolution counter and the thread's
    // own wait, unless a test puts in a clock of its own that the waits move, to check the pace
    // without waiting for it. Set before the thread starts; read by the thread only.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    std::function<void (int milliseconds)> pause = [this] (int milliseconds) { wait (milliseconds); };

private:
    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> riff;
    double riffRate;
};
} // namespace kestruneamp
