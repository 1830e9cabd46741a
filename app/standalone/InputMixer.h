#pragma once

#include "InputChoice.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kestruneamp::standaloneInputs
{
// The audio side of the input picker: meters every device input and mixes the chosen ones into
// the processor's input channels, ramping for 20 ms whenever the choice changes. Free of device
// code: it sees the device's active inputs, its sample rate and the sample buffers only.
//
// Threads: `prepare` runs where the device starts and `pick` on the audio thread; the device
// manager's audio-callback lock keeps them apart. The peaks are the only members shared with the
// message thread (`takePeak`), as atomics. Neither `prepare` nor `pick` allocates or locks.
class InputMixer
{
public:
    // Row 0 feeds processor channel 0, row 1 channel 1 and row 2 channel 2 and every one above it.
    static constexpr int rows = 3;

    // As if all 64 inputs were active at 48000 Hz, with input 0 alone.
    InputMixer() noexcept;

    // Maps the active inputs (bit i: device input i) to their buffers, clears the peaks, sets the
    // ramp step from the sample rate and puts the gains at the targets of the packed choice at
    // once: no ramp after a start.
    void prepare (std::uint64_t activeInputs, double sampleRate, std::uint32_t packedChoice) noexcept;

    // Meters and mixes one block. `inputs` holds one buffer per active device input in ascending
    // order, `outputs` one per processor input channel; any buffer may be null.
    void pick (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
               std::uint32_t packedChoice) noexcept;

    // The largest absolute sample of an input since the last call, reset to 0 (message thread).
    float takePeak (int input) noexcept;

    // What the audio side holds; for tests.
    float gain (int row, int input) const noexcept { return current[row][input]; }
    float target (int row, int input) const noexcept { return targets[row][input]; }
    float rampStep() const noexcept { return step; }
    int rampCounter() const noexcept { return counter; }
    int bufferOf (int input) const noexcept { return inputMap[input]; }

private:
    void buildTargets (const InputChoice& choice) noexcept;
    void listHeardInputs() noexcept;
    void renderRow (int row, const float* const* inputs, int numInputs, float* out, int numSamples) noexcept;

    std::array<std::atomic<float>, maxInputs> peaks {};        // audio thread raises, message thread takes
    std::array<int, maxInputs> inputMap {};                    // audio side (prepare, pick)
    std::array<std::int8_t, maxInputs> activeInputs {};        // audio side: the k-th active input, handed over as buffer k
    int activeCount = 0;                                       // audio side
    std::array<std::array<float, maxInputs>, rows> current {}; // audio side
    std::array<std::array<float, maxInputs>, rows> targets {}; // audio side
    // audio side: per row the inputs whose gain or target is above 0, ascending; the rest add nothing
    std::array<std::array<std::int8_t, maxInputs>, rows> heard {};
    std::array<int, rows> heardCount {};
    InputChoice applied;           // audio side: the choice the targets come from
    std::uint32_t appliedWord = 0; // audio side: the word it was read from
    float step = 0.0f;             // audio side: gain change per sample
    int counter = 0;               // audio side: samples left of the ramp
};
} // namespace kestruneamp::standaloneInputs
