// The processor's face toward the host's audio callback and bus negotiation: MIDI capture, the
// accepted layouts, and the host buffer cut into sub-blocks of at most the prepared size, widened
// to the chain's two work channels when the host gives one.
#include "AmpProcessor.h"

#include "chain/Rounding.h"

namespace kestruneamp
{
void AmpProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiBuffer)
{
    hostSwitchedOff.store (false, std::memory_order_relaxed);
    renderHostBlock (buffer, midiBuffer);
}

void AmpProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiBuffer)
{
    hostSwitchedOff.store (true, std::memory_order_relaxed);
    renderHostBlock (buffer, midiBuffer);
}

void AmpProcessor::renderHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiBuffer)
{
    // The console editors take controller and program changes of any channel over; later events
    // of a callback overwrite earlier ones.
    midi.capture (midiBuffer);

    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const int block = chain.preparation().preparedBlockSize;
    const int work = chain.preparation().workChannels;

    if (work > 0 && block > 0 && channels < work)
    {
        if (channels == 0)
        {
            if (n > 0)
            {
                const juce::ScopedNoDenormals noDenormals;
                applyNonFiniteGuards (nonFiniteGuards);
                chain.advanceSilently (n);
            }
            return;
        }

        // One host channel feeds both work channels; only the first comes back.
        auto& widened = chain.workBuffer();
        for (int offset = 0; offset < n; offset += block)
        {
            const int m = std::min (n - offset, block);
            for (int k = 0; k < work; ++k)
                widened.copyFrom (k, 0, buffer, std::min (k, channels - 1), offset, m);
            widened.setNotClear();
            juce::AudioBuffer<float> view (widened.getArrayOfWritePointers(), work, m);
            renderBlock (view);
            for (int k = 0; k < channels; ++k)
                buffer.copyFrom (k, offset, widened, k, 0, m);
        }
        return;
    }

    if (block > 0 && n > block)
    {
        for (int offset = 0; offset < n; offset += block)
        {
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, offset, std::min (n - offset, block));
            renderBlock (view);
        }
        return;
    }

    renderBlock (buffer);
}

void AmpProcessor::renderBlock (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;
    applyNonFiniteGuards (nonFiniteGuards);
    chain.render (buffer);
}

bool AmpProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

void AmpProcessor::processorLayoutsChanged()
{
    if (stateLoaded)
        return;
    auto* stereo = parameterState.getParameter ("stereo_mode");
    if (stereo == nullptr)
        return;

    const int automatic = product->chainKind == 1                 ? 0
                          : wrapperType == wrapperType_Standalone ? 2
                          : getTotalNumInputChannels() >= 2       ? 1
                                                                  : 0;
    const int current = juce::roundToInt (stereo->convertFrom0to1 (stereo->getValue()));
    if (current == autoStereoMode && automatic != autoStereoMode)
    {
        stereo->setValueNotifyingHost (stereo->convertTo0to1 (static_cast<float> (automatic)));
        autoStereoMode = automatic;
    }
}
} // namespace kestruneamp
