#include "nam/FloatVector.h"

#include <cstdint>

// The vectorised tanh of VectorTanh.h, compiled for each kernel path.
namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
{
namespace
{
using simd::Int;
using simd::lanes;
using simd::Vec;

inline Vec splat (float value) { return Vec {} + value; }
inline Int splat (std::int32_t value) { return Int {} + value; }
inline Vec select (Int mask, Vec yes, Vec no) { return (Vec) ((mask & (Int) yes) | (~mask & (Int) no)); }

// The smaller of a and limit; a NaN in a gives limit (the caller keeps NaN apart).
inline Vec atMost (Vec a, float limit)
{
#if defined(__AVX512F__)
    return (Vec) _mm512_mask_min_ps ((__m512) a, 0xffff, (__m512) a, _mm512_set1_ps (limit));
#elif defined(__AVX__)
    return (Vec) _mm256_min_ps ((__m256) a, _mm256_set1_ps (limit));
#elif defined(__SSE2__)
    return (Vec) _mm_min_ps ((__m128) a, _mm_set1_ps (limit));
#else
    return select (a < limit, a, splat (limit));
#endif
}

#if defined(__AVX2__)
// e^2a for 0 <= a <= 10 through a table of 2^(j / 2^k), k = tableBits, whose 2^k entries one
// register holds (eight on the AVX2 path, sixteen on the AVX-512 path) and one permute reads:
// 2a = (2^k n + j) ln 2 / 2^k + 2h, so e^2a = 2^n · 2^(j / 2^k) · e^2h with |h| at most
// ln 2 / 2^(k + 2), where a short polynomial suffices (degree 4, or 3 for the finer table). The
// table keeps each 2^(j / 2^k) less j in the mantissa's top bits, so that 2^n · 2^(j / 2^k) is the
// integer sum of it and t's bits shifted into the exponent. (The rounding of the table's values
// adds under 6e-8 of e^2a: tanh stays within 1.6 ulp.)
#if defined(__AVX512F__)
constexpr int tableBits = 4;
const Int tableOfPowers { 0, -152893, -289342, -408621, -509968, -592590, -655657, -698305,
                          -719629, -718684, -694486, -646004, -572163, -471841, -343865, -187011 };
inline Int lookUp (Int index) { return (Int) _mm512_permutexvar_epi32 ((__m512i) index, (__m512i) tableOfPowers); }
#else
constexpr int tableBits = 3;
const Int tableOfPowers { 0, -289342, -509968, -655657, -719629, -694486, -572163, -343865 };
inline Int lookUp (Int index) { return (Int) _mm256_permutevar8x32_epi32 ((__m256i) tableOfPowers, (__m256i) index); }
#endif

inline Vec exponentialOfTwice (Vec a)
{
    constexpr float entries = 1 << tableBits;
    // Adding 1.5 × 2^23 + 2^k · 127 rounds to an integer, which then sits in the low bits of t with
    // the exponent's bias (times 2^k) already added.
    constexpr float shift = 12582912.0f + entries * 127.0f;
    const Vec t = a * static_cast<float> (2.0 * entries / 0.693147180559945309) + shift;
    const Vec m = t - shift;
    const Vec h = a - m * static_cast<float> (0.693147180559945309 / (2.0 * entries));
    Vec power;
    if constexpr (tableBits == 4)
        power = ((static_cast<float> (4.0 / 3.0) * h + 2.0f) * h + 2.0f) * h + 1.0f;
    else
        power = (((static_cast<float> (2.0 / 3.0) * h + static_cast<float> (4.0 / 3.0)) * h + 2.0f) * h + 2.0f) * h + 1.0f;
    const Int bits = (Int) t;
    return power * (Vec) ((bits << (23 - tableBits)) + lookUp (bits));
}
#else
// e^2a for 0 <= a <= 10: 2a = n ln 2 + r, a polynomial for e^r, 2^n into the exponent. (The
// reduction's error, n times that of ln 2 in single precision, stays below 6e-8 of e^2a, and tanh
// takes a small share of it.) The reduction works on a and h = r / 2 with every constant scaled by
// the matching power of two, which rounds exactly as 2a and r would and saves doubling a.
inline Vec exponentialOfTwice (Vec a)
{
    // Adding 1.5 × 2^23 + 127 rounds to an integer, which then sits in the low bits of t with the
    // exponent's bias already added (n + 127 stays within the low nine bits).
    const Vec t = a * (2.0f * 1.44269504088896341f) + (12582912.0f + 127.0f);
    const Vec n = t - (12582912.0f + 127.0f);
    const Vec h = a - n * (0.5f * 0.693147180559945f);
    // e^r with each term's coefficient times 2^k, as a polynomial in h.
    const Vec exponentialOfR = ((((((64.0f * 1.3981999507e-3f) * h + 32.0f * 8.3632936e-3f) * h + 16.0f * 4.1665795894e-2f) * h
                                  + 8.0f * 1.6666576e-1f)
                                     * h
                                 + 4.0f * 5.0000001201e-1f)
                                    * h
                                + 2.0f)
                                   * h
                               + 1.0f;
    // Shifting the bits of t up by 23 leaves only n + 127, in the exponent's place: 2^n.
    return exponentialOfR * (Vec) ((Int) t << 23);
}
#endif

// Within 2 ulp of tanh computed in double precision and rounded, for every finite float (measured
// over every float: 1.50 at worst on the AVX2 path, 1.60 on the AVX-512 path, 1.34 on the
// baseline); keeps the sign of zero and passes NaN through. Works on the
// magnitude and puts the sign back last, so tanh stays odd and -0 stays -0. Both polynomials run
// one term after the other (Horner): the fewest operations, which is what bounds the pass (a chain
// this long still leaves the processor enough independent values in flight).
inline Vec tanhOf (Vec x)
{
    const Int bits = (Int) x;
    const Vec a = (Vec) (bits & splat (0x7fffffff));

    // Below 0.625 an odd polynomial, accurate to about 1 ulp; there 1 - 2 / (e^2a + 1) would lose
    // digits to the cancellation.
    const Vec z = a * a;
    const Vec odd = (((-5.70498872745e-3f * z + 2.06390887954e-2f) * z - 5.37397155531e-2f) * z + 1.33314422036e-1f) * z
                    - 3.33332819422e-1f;
    const Vec series = odd * (z * a) + a;

    const Vec exponential = 1.0f - 2.0f / (exponentialOfTwice (atMost (a, 10.0f)) + 1.0f);

#if defined(__AVX__) && ! defined(__AVX512F__)
    // The blend reads the sign of 0.625 - a, so it needs no comparison; NaN (a positive one, as a
    // is a magnitude) keeps its sign and takes the series, which passes it on.
    const Vec magnitude = (Vec) _mm256_blendv_ps ((__m256) series, (__m256) exponential, (__m256) (0.625f - a));
#else
    const Vec magnitude = select (a > 0.625f, exponential, series);
#endif
    return (Vec) ((Int) magnitude | (bits & splat (static_cast<std::int32_t> (0x80000000u))));
}
} // namespace

void tanhInPlace (float* data, long size)
{
    long i = 0;
    for (; i + lanes <= size; i += lanes)
        simd::store (data + i, tanhOf (simd::load (data + i)));
    if (i < size)
    {
        const int rest = static_cast<int> (size - i);
        simd::store (data + i, tanhOf (simd::load (data + i, rest)), rest);
    }
}

void tanhInPlaceAdding (float* data, float* sum, long size)
{
    long i = 0;
    for (; i + lanes <= size; i += lanes)
    {
        const Vec result = tanhOf (simd::load (data + i));
        simd::store (data + i, result);
        simd::store (sum + i, simd::load (sum + i) + result);
    }
    if (i < size)
    {
        const int rest = static_cast<int> (size - i);
        const Vec result = tanhOf (simd::load (data + i, rest));
        simd::store (data + i, result, rest);
        simd::store (sum + i, simd::load (sum + i, rest) + result, rest);
    }
}
} // namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
