#pragma once

#include "nam/Kernels.h"

#include <cstdint>
#include <cstring>

// One vector register of floats for the audio thread's kernels: eight on the AVX2 path, four on
// the baseline (SSE, or NEON elsewhere). GCC and Clang both take the arithmetic on it and broadcast
// a scalar operand, so acc += w * x is one multiply-add per register. Only kernel sources
// (Kernels.h) use it, each inside its own path's namespace.
namespace nam::kernels::KESTRUNE_KERNEL_VARIANT::simd
{
#if defined(__AVX__)
constexpr int lanes = 8;
#else
constexpr int lanes = 4;
#endif
typedef float Vec __attribute__ ((vector_size (lanes * sizeof (float))));
typedef std::int32_t Int __attribute__ ((vector_size (lanes * sizeof (float))));

// The first count floats at p (the rest zero); nothing past them is read.
inline Vec load (const float* p, int count = lanes)
{
    Vec v {};
    std::memcpy (&v, p, static_cast<size_t> (count) * sizeof (float));
    return v;
}

// The first count lanes of v to p; nothing past them is written.
inline void store (float* p, Vec v, int count = lanes) { std::memcpy (p, &v, static_cast<size_t> (count) * sizeof (float)); }
} // namespace nam::kernels::KESTRUNE_KERNEL_VARIANT::simd
