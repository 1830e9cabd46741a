#include "InputMixer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestruneamp::standaloneInputs
{
namespace
{
float towards (float value, float target, float amount) noexcept
{
    return value < target ? std::min (value + amount, target) : std::max (value - amount, target);
}
} // namespace

InputMixer::InputMixer() noexcept
{
    prepare (~std::uint64_t {}, 48000.0, 0);
}

void InputMixer::prepare (std::uint64_t activeInputsMask, double sampleRate, std::uint32_t packedChoice) noexcept
{
    activeCount = 0;
    for (int i = 0; i < maxInputs; ++i)
    {
        const bool active = ((activeInputsMask >> i) & 1u) != 0;
        inputMap[i] = active ? activeCount : -1;
        if (active)
            activeInputs[activeCount++] = static_cast<std::int8_t> (i);
    }

    for (auto& peak : peaks)
        peak.store (0.0f, std::memory_order_relaxed);

    step = 1.0f / static_cast<float> (std::max (sampleRate, 1.0) * 0.02);
    buildTargets (unpackChoice (packedChoice));
    appliedWord = packedChoice;
    current = targets;
    counter = 0;
    listHeardInputs();
}

void InputMixer::listHeardInputs() noexcept
{
    for (int row = 0; row < rows; ++row)
    {
        int count = 0;
        for (int i = 0; i < maxInputs; ++i)
            if (current[row][i] > 0.0f || targets[row][i] > 0.0f)
                heard[row][count++] = static_cast<std::int8_t> (i);
        heardCount[row] = count;
    }
}

void InputMixer::buildTargets (const InputChoice& choice) noexcept
{
    applied = choice;
    for (auto& row : targets)
        row.fill (0.0f);

    const auto add = [this] (int row, std::int32_t input, float gain) {
        if (input >= 0 && input < maxInputs)
            targets[row][input] += gain;
    };
    for (int row = 0; row < rows; ++row)
    {
        switch (choice.mode)
        {
            case ChoiceMode::one:
                add (row, choice.first, 1.0f);
                break;
            case ChoiceMode::sum:
                add (row, choice.first, 0.5f);
                add (row, choice.second, 0.5f);
                break;
            case ChoiceMode::split:
                if (row == 0)
                    add (row, choice.first, 1.0f);
                else if (row == 1)
                    add (row, choice.second, 1.0f);
                break;
        }
    }
    counter = static_cast<int> (std::ceil (1.0f / step)) + 2;
    listHeardInputs();
}

void InputMixer::pick (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                       std::uint32_t packedChoice) noexcept
{
    if (numSamples < 1)
        return;

    for (int buffer = 0; buffer < std::min (activeCount, numInputs); ++buffer)
    {
        if (inputs == nullptr || inputs[buffer] == nullptr)
            continue;
        const int i = activeInputs[buffer];
        const auto range = juce::FloatVectorOperations::findMinAndMax (inputs[buffer], numSamples);
        const float largest = std::max (-range.getStart(), range.getEnd());
        auto& peak = peaks[i];
        float seen = peak.load (std::memory_order_relaxed);
        while (largest > seen && ! peak.compare_exchange_weak (seen, largest, std::memory_order_relaxed))
        {
        }
    }

    if (packedChoice != appliedWord)
    {
        appliedWord = packedChoice;
        if (const auto choice = unpackChoice (packedChoice); ! sameChoice (choice, applied))
            buildTargets (choice);
    }

    float* channel0 = numOutputs >= 1 && outputs != nullptr ? outputs[0] : nullptr;
    float* channel1 = numOutputs >= 2 && outputs != nullptr ? outputs[1] : nullptr;
    float* spread = nullptr;
    for (int c = 2; c < numOutputs && spread == nullptr; ++c)
        spread = outputs[c];

    renderRow (0, inputs, numInputs, channel0, numSamples);
    renderRow (1, inputs, numInputs, channel1, numSamples);
    renderRow (2, inputs, numInputs, spread, numSamples);

    for (int c = 2; c < numOutputs; ++c)
        if (outputs[c] != nullptr && outputs[c] != spread)
            std::memcpy (outputs[c], spread, sizeof (float) * static_cast<std::size_t> (numSamples));

    if (counter > 0)
    {
        counter -= numSamples;
        if (counter <= 0)
        {
            counter = 0;
            current = targets;
            listHeardInputs();
        }
    }
}

void InputMixer::renderRow (int row, const float* const* inputs, int numInputs, float* out, int numSamples) noexcept
{
    auto& gains = current[row];
    const auto& goals = targets[row];
    bool written = false; // the first input heard writes the buffer, the others add to it

    for (int k = 0; k < heardCount[row]; ++k)
    {
        const int i = heard[row][k];
        const int buffer = inputMap[i];
        const float* in = buffer >= 0 && buffer < numInputs && inputs != nullptr ? inputs[buffer] : nullptr;
        if (out == nullptr || in == nullptr)
        {
            gains[i] = towards (gains[i], goals[i], static_cast<float> (numSamples) * step);
            continue;
        }
        float gain = gains[i];
        const float goal = goals[i];
        if (gain == goal)
        {
            if (written)
                juce::FloatVectorOperations::addWithMultiply (out, in, gain, numSamples);
            else if (gain == 1.0f)
                std::memcpy (out, in, sizeof (float) * static_cast<std::size_t> (numSamples));
            else
                juce::FloatVectorOperations::copyWithMultiply (out, in, gain, numSamples);
            written = true;
            continue;
        }
        if (! written)
            std::fill (out, out + numSamples, 0.0f);
        written = true;
        for (int s = 0; s < numSamples; ++s)
        {
            gain = towards (gain, goal, step);
            out[s] += in[s] * gain;
        }
        gains[i] = gain;
    }

    if (out != nullptr && ! written)
        std::fill (out, out + numSamples, 0.0f);
}

float InputMixer::takePeak (int input) noexcept
{
    return input >= 0 && input < maxInputs ? peaks[input].exchange (0.0f, std::memory_order_relaxed) : 0.0f;
}
} // namespace kestruneamp::standaloneInputs
