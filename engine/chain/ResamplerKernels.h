#pragma once

#include "platform/KernelTables.h"

// The audio-thread resamplers' inner loops (the oversampler's polyphase filters and the neural
// stage's streaming sinc reader) and the cabinet convolver's direct head, compiled once for the x86-64 baseline and once more for AVX2 with
// FMA, each inside the namespace of its path; a table of each path's entry points, and the one this
// process runs. Plain pointers and sizes only.
#ifndef KESTRUNE_KERNEL_VARIANT
#define KESTRUNE_KERNEL_VARIANT baseline
#endif

namespace kestruneamp::kernels
{
// One stream of a polyphase resampler by an integer factor.
struct PolyphaseStream
{
    const float* coefficients; // upsampling: factor phases of taps each; downsampling: the prototype
    int taps;                  // floats per dot product, a multiple of four
    int factor;
    float* ring;  // 2 × taps of history, each sample written twice so that a window never wraps
    int position; // newest sample's index in the ring, moved on by each call
};

// The streaming sinc reader: rows of the tabulated kernel interpolated between two phases, over
// a history of input samples.
struct SincReader
{
    static constexpr int halfTaps = 32;
    static constexpr int taps = 2 * halfTaps;
    static constexpr int phases = 512;

    const float* table; // phases + 1 rows of taps; unused in bypass
    const float* history;
    int fill; // valid samples at the start of history
    double step;
    bool bypass;
};

struct Table
{
    // count base samples to factor × count oversampled ones, each phase's dot product × factor.
    void (*upsample) (PolyphaseStream& stream, const float* in, float* out, int count);
    // factor × count oversampled samples to count base ones through the prototype.
    void (*downsample) (PolyphaseStream& stream, const float* in, float* out, int count);
    // Reads up to maxOut samples from position on, by step, while the history holds 31 samples
    // before and 32 after the read position; moves position on and returns the count read.
    int (*sincRead) (const SincReader& reader, double& position, float* out, int maxOut);
    // out[i] = Σ tapsReversed[k] × line[i + k] over taps (a multiple of eight) for count outputs,
    // each summed in the order of k; line holds taps − 1 + count rounded up to eight samples.
    void (*directFir) (const float* tapsReversed, int taps, const float* line, float* out, int count);
};

// Each path's table (ResamplerKernelsPath.cpp, compiled once per path) and the choice between them.
extern const wendmark::platform::KernelTables<Table> tables;
} // namespace kestruneamp::kernels
