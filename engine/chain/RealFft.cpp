#include "RealFft.h"

#include <pffft.h>

#include <algorithm>
#include <new>

namespace kestruneamp
{
namespace
{
bool isPowerOfTwo (std::int32_t n) noexcept
{
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

RealFft::~RealFft()
{
    release();
}

bool RealFft::init (std::int32_t n)
{
    release();

    // pffft asserts on lengths it cannot take instead of refusing them, so the size is checked
    // before a setup is ever asked for.
    if (n < minimumSize || n > maximumSize || ! isPowerOfTwo (n))
        return false;

    setup = pffft_new_setup (n, PFFFT_REAL);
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
        pffft_destroy_setup (setup);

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
    pffft_transform (setup, inputBuffer.data(), spectrum, workBuffer.data(), PFFFT_FORWARD);
}

void RealFft::inverse (const float* spectrum, float* output) noexcept
{
    if (length <= 0)
        return;

    pffft_transform (setup, spectrum, outputBuffer.data(), workBuffer.data(), PFFFT_BACKWARD);

    const float scale = 1.0f / static_cast<float> (length);
    const float* raw = outputBuffer.data();
    for (std::int32_t i = 0; i < length; ++i)
        output[i] = raw[i] * scale;
}

void RealFft::convolveAccumulate (const float* a, const float* b, float* accumulator) noexcept
{
    if (length <= 0)
        return;

    pffft_zconvolve_accumulate (setup, a, b, accumulator, 1.0f);
}
} // namespace kestruneamp
