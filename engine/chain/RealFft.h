#pragma once

#include "chain/AlignedFloats.h"
#include "platform/CpuFeatures.h"

#include <cstdint>

struct PFFFT_Setup;

namespace kestruneamp
{
// The signal chain's real FFT of one power-of-two length N (32 to 2^26), over pffft.
//
// Spectra are N floats in pffft's own unordered layout: they are only ever produced by forward,
// combined by convolveAccumulate and consumed by inverse, never read bin by bin. Spectrum buffers
// must be aligned for pffft's vector loads (AlignedFloats is); time-domain buffers may have any
// alignment, since forward stages its input and inverse its output in the object's own memory.
//
// An instance belongs to one thread at a time (its buffers are written by every transform): the
// convolver gives the audio thread and the message thread an instance each. After init nothing
// allocates. The transforms run the kernel path chosen at init (pffft is compiled for each).
class RealFft
{
public:
    static constexpr std::int32_t minimumSize = 32;
    static constexpr std::int32_t maximumSize = 67'108'864;

    RealFft() = default;
    ~RealFft();
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    // Discards any earlier setup first, in every case. False (and an empty object) for a size
    // that is not a power of two within 32..2^26, or when memory is short. Takes this process's
    // kernel path, or the one given (tests and benchmarks); spectra are alike on every path.
    bool init (std::int32_t n, wendmark::platform::KernelPath path = wendmark::platform::activeKernelPath());
    void release() noexcept;

    std::int32_t size() const noexcept { return length; }

    // Unscaled forward transform of N samples into an N-float spectrum.
    void forward (const float* input, float* spectrum) noexcept;
    // Backward transform scaled by 1/N, so that inverse (forward (x)) gives x back.
    void inverse (const float* spectrum, float* output) noexcept;
    // accumulator += a × b, bin by bin. Unscaled: inverse applies the 1/N of the convolution once.
    void convolveAccumulate (const float* a, const float* b, float* accumulator) noexcept;

    struct Kernels;

private:
    const Kernels* kernels = nullptr;
    PFFFT_Setup* setup = nullptr;
    AlignedFloats inputBuffer;
    AlignedFloats outputBuffer;
    AlignedFloats workBuffer;
    std::int32_t length = 0;
};
} // namespace kestruneamp
