#include "RiffPlayer.h"

#include <utility>

namespace kestruneamp
{
RiffPlayer::RiffPlayer (juce::AudioProcessor& processorToPlay, juce::AudioBuffer<float> riffToPlay, double rate)
    : juce::Thread ("live still riff"), processor (processorToPlay), riff (std::move (riffToPlay)), riffRate (rate)
{
}

RiffPlayer::~RiffPlayer() { stopThread (-1); }

void RiffPlayer::run()
{
    const int inputs = processor.getTotalNumInputChannels();
    const int channels = juce::jmax (1, inputs, processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    const int length = riff.getNumSamples();
    const float* source = riff.getReadPointer (0);
    const double blockMs = blockSize * 1000.0 / riffRate;
    int position = 0;
    auto target = clock();

    while (! threadShouldExit())
    {
        block.clear();
        if (inputs > 0)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                for (int c = 0; c < inputs; ++c)
                    block.setSample (c, i, source[position]);
                position = (position + 1) % length;
            }
        }
        else
        {
            position = (position + blockSize) % length;
        }

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
        }
        midi.clear();

        target += blockMs;
        const auto remaining = target - clock();
        if (remaining > 1.0)
            pause (static_cast<int> (remaining));
    }
}
} // namespace kestruneamp
