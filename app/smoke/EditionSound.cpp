#include "EditionSound.h"

#include <algorithm>

namespace kestruneamp::firstrun
{
EditionSound::EditionSound (const Product& product, Pump pumpMessages)
    : sound (std::make_unique<AmpProcessor> (product)), pump (std::move (pumpMessages))
{
    sound->prepareToPlay (rate, blockSize);
}

const device::DeviceLibrary::Pack* EditionSound::device() const
{
    return sound->capturedBlock().current().get();
}

bool EditionSound::captureLive() const
{
    // A selection still coming in (or the one it replaced still fading out) is not yet what sounds.
    if (sound->capturedBlock().switching())
        return false;
    const auto& player = sound->capturedBlock().player();
    if (! player.appliedUnit().active)
        return false;

    const auto& wanted = player.handOver().wanted;
    const std::uint64_t models[] { wanted.modelA.load(), wanted.modelB.load() };
    if (models[0] == 0 && models[1] == 0)
        return false;

    // The audio thread's slot states: this thread runs the blocks, so no process call runs now.
    const auto& states = player.slotStates();
    for (std::size_t slot = 0; slot < 2; ++slot)
    {
        const auto& state = states.slots[slot];
        if (models[slot] != 0 && (state.model != models[slot] || state.pending || state.run < state.prewarm))
            return false;
    }
    return states.level >= 0.999;
}

bool EditionSound::cabinetStaged() const
{
    if (sound->publishedCabIr() == nullptr)
        return false;
    auto& cabinet = sound->renderChain().cabinet();
    const std::lock_guard<std::mutex> guard (cabinet.lock);
    return cabinet.storedResponse().size() > 1;
}

bool EditionSound::settle (int timeoutMilliseconds)
{
    const std::vector<float> silence (blockSize, 0.0f);
    std::vector<float> output (blockSize);
    const int steadyBlocks = static_cast<int> (0.25 * rate) / blockSize;
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    for (int steady = 0; steady < steadyBlocks;)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        playBlock (silence.data(), output.data());
        pump (1);
        steady = captureLive() && cabinetStaged() ? steady + 1 : 0;
    }
    return true;
}

std::vector<float> EditionSound::render (const std::vector<float>& input)
{
    std::vector<float> output (input.size());
    std::vector<float> in (blockSize), out (blockSize);
    for (std::size_t start = 0; start < input.size(); start += blockSize)
    {
        const auto n = std::min<std::size_t> (blockSize, input.size() - start);
        std::fill (in.begin(), in.end(), 0.0f);
        std::copy_n (input.begin() + static_cast<std::ptrdiff_t> (start), n, in.begin());
        playBlock (in.data(), out.data());
        std::copy_n (out.begin(), n, output.begin() + static_cast<std::ptrdiff_t> (start));
    }
    return output;
}

void EditionSound::playBlock (const float* input, float* output)
{
    buffer.setSize (2, blockSize, false, false, true);
    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, input, blockSize);
    midi.clear();
    sound->processBlock (buffer, midi);
    std::copy_n (buffer.getReadPointer (0), blockSize, output);
}
} // namespace kestruneamp::firstrun
