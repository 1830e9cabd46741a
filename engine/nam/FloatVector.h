#pragma once

#include "nam/Kernels.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Vector registers of floats for the audio thread's kernels: the widest is sixteen floats on the
// AVX-512 path, eight on the AVX2 path and four on the baseline (SSE, or NEON elsewhere); the
// narrower widths serve rows that would leave most of a wide register empty. GCC and Clang both
// take the arithmetic on them and broadcast a scalar operand, so acc += w * x is one multiply-add
// per register. Only kernel sources (Kernels.h) use them, each inside its own path's namespace.
namespace nam::kernels::KESTRUNE_KERNEL_VARIANT::simd
{
#if defined(__AVX512F__)
constexpr int lanes = 16;
#elif defined(__AVX__)
constexpr int lanes = 8;
#else
constexpr int lanes = 4;
#endif

// The float and integer vectors of count lanes.
template <int count>
struct Width;
template <>
struct Width<4>
{
    typedef float Vec __attribute__ ((vector_size (16)));
    typedef std::int32_t Int __attribute__ ((vector_size (16)));
};
template <>
struct Width<8>
{
    typedef float Vec __attribute__ ((vector_size (32)));
    typedef std::int32_t Int __attribute__ ((vector_size (32)));
};
template <>
struct Width<16>
{
    typedef float Vec __attribute__ ((vector_size (64)));
    typedef std::int32_t Int __attribute__ ((vector_size (64)));
};

using Vec = Width<lanes>::Vec;
using Int = Width<lanes>::Int;

// The lanes of a float vector type.
template <typename V>
constexpr int lanesOf = static_cast<int> (sizeof (V) / sizeof (float));

namespace detail
{
#if defined(__AVX2__)
// Lanes below count set (all bits), the others clear, for the AVX masked moves.
inline __m256i firstLanes8 (int count) { return _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7)); }
#endif

// Part of a register from memory and back without going through the stack: a partial copy there
// and a full-width load after it would stall on the store buffer. count is below the lanes.
template <typename V>
inline V loadPart (const float* p, int count)
{
#if defined(__AVX512F__)
    const auto mask = static_cast<__mmask16> ((1u << count) - 1u);
    if constexpr (lanesOf<V> == 16)
        return (V) _mm512_maskz_loadu_ps (mask, p);
    else if constexpr (lanesOf<V> == 8)
        return (V) _mm256_maskz_loadu_ps (static_cast<__mmask8> (mask), p);
    else
        return (V) _mm_maskz_loadu_ps (static_cast<__mmask8> (mask), p);
#elif defined(__AVX2__)
    if constexpr (lanesOf<V> == 8)
        return (V) _mm256_maskload_ps (p, firstLanes8 (count));
    else
        return (V) _mm_maskload_ps (p, _mm256_castsi256_si128 (firstLanes8 (count)));
#else
#if defined(__SSE2__)
    if constexpr (lanesOf<V> == 4)
    {
        // Two floats as one 64-bit move that takes any address (a float's alignment is not a
        // double's, so no double may be read there).
        const __m128 low = count >= 2 ? _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))) : _mm_load_ss (p);
        return (V) (count == 3 ? _mm_movelh_ps (low, _mm_load_ss (p + 2)) : low);
    }
#endif
    V v {};
    for (int i = 0; i < count; ++i)
        v[i] = p[i];
    return v;
#endif
}

template <typename V>
inline void storePart (float* p, V v, int count)
{
#if defined(__AVX512F__)
    const auto mask = static_cast<__mmask16> ((1u << count) - 1u);
    if constexpr (lanesOf<V> == 16)
        _mm512_mask_storeu_ps (p, mask, (__m512) v);
    else if constexpr (lanesOf<V> == 8)
        _mm256_mask_storeu_ps (p, static_cast<__mmask8> (mask), (__m256) v);
    else
        _mm_mask_storeu_ps (p, static_cast<__mmask8> (mask), (__m128) v);
#elif defined(__AVX2__)
    if constexpr (lanesOf<V> == 8)
        _mm256_maskstore_ps (p, firstLanes8 (count), (__m256) v);
    else
        _mm_maskstore_ps (p, _mm256_castsi256_si128 (firstLanes8 (count)), (__m128) v);
#else
#if defined(__SSE2__)
    if constexpr (lanesOf<V> == 4)
    {
        if (count >= 2)
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 ((__m128) v));
        else
            _mm_store_ss (p, (__m128) v);
        if (count == 3)
            _mm_store_ss (p + 2, _mm_movehl_ps ((__m128) v, (__m128) v));
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        p[i] = v[i];
#endif
}
} // namespace detail

// The first count floats at p (the rest zero); nothing past them is read.
template <typename V = Vec>
inline V load (const float* p, int count = lanesOf<V>)
{
    if (count < lanesOf<V>)
        return detail::loadPart<V> (p, count);
    V v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

// The first count lanes of v to p; nothing past them is written.
template <typename V>
inline void store (float* p, V v, int count = lanesOf<V>)
{
    if (count < lanesOf<V>)
        detail::storePart (p, v, count);
    else
        std::memcpy (p, &v, sizeof v);
}
} // namespace nam::kernels::KESTRUNE_KERNEL_VARIANT::simd
