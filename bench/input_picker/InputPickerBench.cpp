// The input picker's block on the audio thread: meters every device input and mixes the chosen
// ones into the processor's two input channels, for blocks of 32 to 1024 samples, each way of
// choosing (one input, two summed, two split), steady or ramping (a new choice every block, the
// worst case: a ramp always runs), over 1, 2 and 64 device inputs. It races a plain copy measured in
// the same run, so that the ratio survives a noisy machine: every device input read once (the
// meters must read them all) and the processor's two channels written, each a copy of a device
// input, as the holder hands the inputs over without a picker. "block_share" is the block's time as
// a share of its period at 48 kHz, in percent.

#include "standalone/InputMixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using kestruneamp::standaloneInputs::ChoiceMode;
using kestruneamp::standaloneInputs::InputChoice;
using kestruneamp::standaloneInputs::InputMixer;
using kestruneamp::standaloneInputs::packChoice;

// Every buffer of a run in one arena, each 24 floats past the end of the one before: buffers of a
// whole number of pages would otherwise all start at the same offset within a page, and the
// processor's store and load predictions (4K aliasing) would slow the copies of both contenders.
struct Buffers
{
    Buffers (int inputCount, int outputCount, int samples)
        : stride (static_cast<std::size_t> (samples) + 24), arena (stride * static_cast<std::size_t> (inputCount + outputCount + 1))
    {
        for (int c = 0; c < inputCount; ++c)
        {
            float* channel = arena.data() + stride * static_cast<std::size_t> (c);
            for (int s = 0; s < samples; ++s)
                channel[s] = static_cast<float> (0.3 * std::sin (0.01 * (s + 7 * c)));
            inputs.push_back (channel);
        }
        for (int c = 0; c <= outputCount; ++c)
            outputs.push_back (arena.data() + stride * static_cast<std::size_t> (inputCount + c));
    }
    std::size_t stride;
    std::vector<float> arena;
    std::vector<const float*> inputs;
    std::vector<float*> outputs; // the processor's channels, then a scratch buffer
};

void setBlockShare (benchmark::State& state, int samples)
{
    const double blockSeconds = samples / 48000.0;
    state.counters["block_share"] = benchmark::Counter (blockSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate
                                                                                  | benchmark::Counter::kInvert);
}

// The choice of a mode over the device's inputs, and another one to ramp to.
InputChoice choiceOf (int mode, int inputs, bool other)
{
    const int a = 0;
    const int b = inputs > 1 ? 1 : 0;
    const int last = inputs - 1;
    switch (mode)
    {
        case 1:
            return other ? InputChoice { ChoiceMode::sum, last, a } : InputChoice { ChoiceMode::sum, a, b };
        case 2:
            return other ? InputChoice { ChoiceMode::split, b, a == b ? last : a } : InputChoice { ChoiceMode::split, a, b };
        default:
            return other ? InputChoice { inputs > 1 ? ChoiceMode::one : ChoiceMode::split, last, 0 } : InputChoice { ChoiceMode::one, a, 0 };
    }
}

// Arguments: block size, mode (0 one, 1 sum, 2 split), ramping (0, 1), device inputs.
void pickBlock (benchmark::State& state)
{
    const auto samples = static_cast<int> (state.range (0));
    const auto mode = static_cast<int> (state.range (1));
    const bool ramping = state.range (2) != 0;
    const auto inputCount = static_cast<int> (state.range (3));

    Buffers buffers (inputCount, 2, samples);
    const auto steady = packChoice (choiceOf (mode, inputCount, false));
    const auto other = packChoice (choiceOf (mode, inputCount, true));
    InputMixer mixer;
    mixer.prepare (inputCount >= 64 ? ~std::uint64_t {} : (std::uint64_t { 1 } << inputCount) - 1, 48000.0, steady);

    bool flip = false;
    for (auto _ : state)
    {
        flip = ramping && ! flip;
        mixer.pick (buffers.inputs.data(), inputCount, buffers.outputs.data(), 2, samples, flip ? other : steady);
        benchmark::ClobberMemory();
    }
    setBlockShare (state, samples);
}

// The reference: every device input copied once, and each of the two channels a copy of an
// input. Arguments: block size, device inputs.
void copyBlock (benchmark::State& state)
{
    const auto samples = static_cast<int> (state.range (0));
    const auto inputCount = static_cast<int> (state.range (1));
    const auto bytes = sizeof (float) * static_cast<std::size_t> (samples);
    Buffers buffers (inputCount, 2, samples);
    for (auto _ : state)
    {
        for (const float* channel : buffers.inputs)
        {
            std::memcpy (buffers.outputs[2], channel, bytes);
            benchmark::ClobberMemory();
        }
        std::memcpy (buffers.outputs[0], buffers.inputs.front(), bytes);
        std::memcpy (buffers.outputs[1], buffers.inputs.back(), bytes);
        benchmark::ClobberMemory();
    }
    setBlockShare (state, samples);
}
} // namespace

BENCHMARK (pickBlock)
    ->ArgNames ({ "block", "mode", "ramping", "inputs" })
    ->ArgsProduct ({ { 32, 128, 1024 }, { 0, 1, 2 }, { 0, 1 }, { 1, 2, 64 } });
BENCHMARK (copyBlock)->ArgNames ({ "block", "inputs" })->ArgsProduct ({ { 32, 128, 1024 }, { 1, 2, 64 } });
