// The processor's face toward the host's audio callback and bus negotiation: MIDI capture, the
// accepted layouts, and the host buffer cut into sub-blocks of at most the prepared size, widened
// to the chain's two work channels when the host gives one.
#include "AmpProcessor.h"

#include "chain/Rounding.h"

namespace kestruneamp
{
namespace
{
// The LV2 wrapper hands processBlock a buffer of its own, allocated once for the host's largest
// block. Before each call it shortens that buffer to the call's length, keeping the content, and
// the framework grows a kept buffer past its current length by reallocating it: so a call longer
// than the one before (after a host split a cycle at a transport start, a loop or an automation
// point) allocates on the audio thread, and the first such call frees the block the preparation
// allocated. Freeing a block that large makes the allocator consolidate its arena under the
// arena's lock; after a session save had filled the arena with small freed blocks, that took
// tens of milliseconds while the instances on the host's other audio threads waited for the
// lock. After every call the buffer gets its prepared length back, in place, so no later call
// reallocates it: only while its channel list and channels still lie where the framework's
// resizing laid them out for the prepared length, which proves the room is there and that
// nothing moves. Other wrappers hand buffers over differently and are left alone.
class PreparedLengthKeeper
{
public:
    PreparedLengthKeeper (const juce::AudioProcessor& processor, juce::AudioBuffer<float>& hostBuffer) noexcept
        : buffer (hostBuffer),
          length (processor.wrapperType == juce::AudioProcessor::wrapperType_LV2 ? processor.getBlockSize() : 0)
    {
    }

    ~PreparedLengthKeeper()
    {
        // A buffer flagged clear would be zeroed by the resizing, whatever a view wrote into it.
        const int channels = buffer.getNumChannels();
        if (length <= buffer.getNumSamples() || channels < 2 || buffer.hasBeenCleared())
            return;
        // The framework's layout: the channel list (one pointer more than the channels, in whole
        // 16-byte units) at the start of the block, then each channel's samples, rounded up to 4.
        const auto* list = reinterpret_cast<const char*> (buffer.getArrayOfReadPointers());
        const auto listBytes = (static_cast<std::ptrdiff_t> (channels + 1) * static_cast<std::ptrdiff_t> (sizeof (float*)) + 15) & ~15;
        const auto stride = static_cast<std::ptrdiff_t> ((length + 3) & ~3);
        for (int c = 0; c < channels; ++c)
            if (buffer.getReadPointer (c) != reinterpret_cast<const float*> (list + listBytes) + c * stride)
                return;
        buffer.setSize (channels, length, false, false, true);
    }

    PreparedLengthKeeper (const PreparedLengthKeeper&) = delete;
    PreparedLengthKeeper& operator= (const PreparedLengthKeeper&) = delete;

private:
    juce::AudioBuffer<float>& buffer;
    const int length;
};
} // namespace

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
    const PreparedLengthKeeper keeper (*this, buffer);

    // The console editions take controller and program changes of any channel over; later events
    // of a callback overwrite earlier ones. A resting timer wakes for what the edition's poll acts
    // on (a program change, controllers 20 to 26), so that its engine acts at once when no console
    // is open to poll; a controller nothing uses, however often a pedal sends it, lets it rest.
    if (midi.capture (midiBuffer) && engine != nullptr)
        pace.wake();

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
