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

// Within 2 ulp of tanh computed in double precision and rounded, for every finite float (1.21 at
// worst, measured over every float); keeps the sign of zero and passes NaN through. Works on the
// magnitude and puts the sign back last, so tanh stays odd and -0 stays -0. The polynomials are
// evaluated in pairs of terms (Estrin's scheme) rather than one term after the other: the same
// operations in a shorter chain, so more values are in flight at once.
inline Vec tanhOf (Vec x)
{
    const Int bits = (Int) x;
    const Vec a = (Vec) (bits & splat (0x7fffffff));

    // Below 0.625 an odd polynomial, accurate to about 1 ulp; there 1 - 2 / (e^2a + 1) would lose
    // digits to the cancellation.
    const Vec z = a * a;
    const Vec z2 = z * z;
    const Vec low = 1.33314422036e-1f * z - 3.33332819422e-1f;
    const Vec high = (-5.70498872745e-3f * z + 2.06390887954e-2f) * z - 5.37397155531e-2f;
    const Vec series = (high * z2 + low) * (z * a) + a;

    // e^2a: 2a = n ln 2 + r, a polynomial for e^r - 1, 2^n into the exponent. tanh rounds to 1 from
    // about 9.01 on; clamping at 10 keeps e^2a finite for any input. NaN fails every comparison,
    // so each select below lets it through to the result. (The reduction's error, n times that of
    // ln 2 in single precision, stays below 6e-8 of e^2a, and tanh takes a small share of it.)
    const Vec clamped = select (a > 10.0f, splat (10.0f), a);
    const Vec y = clamped + clamped;
    // Adding 1.5 × 2^23 rounds to an integer, which then sits in the low bits of t.
    const Vec t = y * 1.44269504088896341f + 12582912.0f;
    const Vec n = t - 12582912.0f;
    const Vec r = y - n * 0.693147180559945f;
    const Vec r2 = r * r;
    const Vec p = ((1.9875691500e-4f * r + 1.3981999507e-3f) * r2 + (8.3334519073e-3f * r + 4.1665795894e-2f)) * r2
                  + (1.6666665459e-1f * r + 5.0000001201e-1f);
    const Vec scale = (Vec) (((Int) t - splat (0x4B400000 - 127)) << 23);
    // e^2a + 1 = (e^r - 1) 2^n + (2^n + 1); the last sum is exact wherever tanh is below 1.
    const Vec exponentialPlusOne = (p * r2 + r) * scale + (scale + 1.0f);
    const Vec exponential = 1.0f - 2.0f / exponentialPlusOne;

    const Vec magnitude = select (a >= 0.625f, exponential, series);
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
