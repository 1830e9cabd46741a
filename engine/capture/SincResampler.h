#pragma once

#include "chain/ResamplerKernels.h"

#include <cstdint>
#include <vector>

namespace wendmark::nam
{
// A streaming windowed-sinc resampler: one direction of the neural stage's rate matching (host
// rate to model rate before the network, model rate back to host rate after it). Input is pushed
// as it arrives and output pulled as far as the history allows, so the two sides may run in
// blocks of any size.
//
// Each resampler delays by 32 input samples: the read position starts 32 samples into a history
// of 64 zeros. The kernel is 64 taps wide, Kaiser-windowed (beta 8.6) with its cutoff at 99 % of
// the lower Nyquist frequency, tabulated in 512 phases and interpolated linearly between two. Its
// rows are those of the impulse-response resampler's kernel (chain/WindowedSincKernel.h), but
// tabulated once and each normalised to sum 1, since the audio thread cannot design rows.
//
// prepare allocates (message or worker thread); push, pull and reset allocate nothing and run on
// the audio thread.
class SincResampler
{
public:
    static constexpr int halfTaps = kestruneamp::kernels::SincReader::halfTaps;
    static constexpr int taps = kestruneamp::kernels::SincReader::taps;
    static constexpr int phases = kestruneamp::kernels::SincReader::phases;

    // Sizes the history for capacity pending input samples and builds the kernel. A rate that is
    // not a positive finite number makes both rates 1 (bypass).
    void prepare (int capacity, double inRate, double outRate);

    void push (const float* src, int n) noexcept;

    // Writes up to maxOut samples; returns how many the history allowed.
    int pull (float* dst, int maxOut) noexcept;

    // Back to 64 zeros and the read position at 32, keeping rates and kernel.
    void reset() noexcept;

    bool isPrepared() const noexcept { return prepared; }
    bool isBypass() const noexcept { return bypass; }
    double getStep() const noexcept { return step; }

private:
    void dropOldest (int count) noexcept;

    double step = 1.0;      // input samples per output sample
    double position = 32.0; // read position in the history, in input samples
    std::vector<float> history;
    std::int32_t fill = 0; // valid samples at the start of history
    bool prepared = false;
    std::vector<float> table; // phases + 1 rows of taps; empty in bypass
    bool bypass = true;
};
} // namespace wendmark::nam
