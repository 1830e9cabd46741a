#include "RealFft.h"

#include "platform/KernelTables.h"

#include <pffft.h>

#include <algorithm>
#include <new>

#if KESTRUNE_KERNEL_VARIANTS
// pffft compiled for AVX2 with FMA, its entry points renamed by the build.
extern "C"
{
    PFFFT_Setup* pffft_new_setup_avx2 (int N, pffft_transform_t transform);
    void pffft_destroy_setup_avx2 (PFFFT_Setup* setup);
    void pffft_transform_avx2 (PFFFT_Setup* setup, const float* input, float* output, float* work,
                               pffft_direction_t direction);
    void pffft_zconvolve_accumulate_avx2 (PFFFT_Setup* setup, const float* a, const float* b, float* ab, float scaling);
}
#endif

namespace kestruneamp
{
// One path's pffft. A setup belongs to the path that made it.
struct RealFft::Kernels
{
    PFFFT_Setup* (*newSetup) (int, pffft_transform_t);
    void (*destroySetup) (PFFFT_Setup*);
    void (*transform) (PFFFT_Setup*, const float*, float*, float*, pffft_direction_t);
    void (*convolveAccumulate) (PFFFT_Setup*, const float*, const float*, float*, float);
};

namespace
{
constexpr RealFft::Kernels baselineKernels { &pffft_new_setup, &pffft_destroy_setup, &pffft_transform,
                                             &pffft_zconvolve_accumulate };
#if KESTRUNE_KERNEL_VARIANTS
constexpr RealFft::Kernels avx2Kernels { &pffft_new_setup_avx2, &pffft_destroy_setup_avx2, &pffft_transform_avx2,
                                         &pffft_zconvolve_accumulate_avx2 };
#endif

#if KESTRUNE_KERNEL_VARIANTS
constexpr wendmark::platform::KernelTables<RealFft::Kernels> pffftKernels { baselineKernels, &avx2Kernels };
#else
constexpr wendmark::platform::KernelTables<RealFft::Kernels> pffftKernels { baselineKernels, nullptr };
#endif

bool isPowerOfTwo (std::int32_t n) noexcept
{
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

RealFft::~RealFft()
{
    release();
}

bool RealFft::init (std::int32_t n, wendmark::platform::KernelPath path)
{
    release();

    // pffft asserts on lengths it cannot take instead of refusing them, so the size is checked
    // before a setup is ever asked for.
    if (n < minimumSize || n > maximumSize || ! isPowerOfTwo (n))
        return false;

    kernels = &pffftKernels.forPath (path);
    setup = kernels->newSetup (n, PFFFT_REAL);
    if (setup == nullptr)
        return false;

    try
    {
        inputBuffer.assign (static_cast<std::size_t> (n), 0.0f);
        outputBuffer.assign (static_cast<std::size_t> (n), 0.0f);
        workBuffer.assign (static_cast<std::size_t> (n), 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        release();
        return false;
    }

    length = n;
    return true;
}

void RealFft::release() noexcept
{
    if (setup != nullptr)
        kernels->destroySetup (setup);

    setup = nullptr;
    length = 0;
    releaseMemory (inputBuffer);
    releaseMemory (outputBuffer);
    releaseMemory (workBuffer);
}

void RealFft::forward (const float* input, float* spectrum) noexcept
{
    if (length <= 0)
        return;

    std::copy_n (input, length, inputBuffer.data());
    // Always with our own work buffer: without one pffft would put N floats on the stack.
    kernels->transform (setup, inputBuffer.data(), spectrum, workBuffer.data(), PFFFT_FORWARD);
}

void RealFft::inverse (const float* spectrum, float* output) noexcept
{
    if (length <= 0)
        return;

    kernels->transform (setup, spectrum, outputBuffer.data(), workBuffer.data(), PFFFT_BACKWARD);

    const float scale = 1.0f / static_cast<float> (length);
    const float* raw = outputBuffer.data();
    for (std::int32_t i = 0; i < length; ++i)
        output[i] = raw[i] * scale;
}

void RealFft::convolveAccumulate (const float* a, const float* b, float* accumulator) noexcept
{
    if (length <= 0)
        return;

    kernels->convolveAccumulate (setup, a, b, accumulator, 1.0f);
}
} // namespace kestruneamp
