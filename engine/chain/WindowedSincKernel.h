#pragma once

#include <cstdint>

namespace kestruneamp
{
// The pieces of the Kaiser-windowed sinc low-pass that the oversampler, the impulse-response
// resampler and the neural stage's streaming resampler all design their kernels from.

// The zeroth-order modified Bessel function I0(x) by its power series 1 + sum (x/2)^2k / (k!)^2,
// stopping after the first term below 1e-17 of the sum (no later term changes a double) or
// after 63 terms.
double besselI0 (double x) noexcept;

// The Kaiser window at u = distance / half-length, |u| <= 1: I0(beta * sqrt(1 - u^2)) / i0Beta,
// with i0Beta = besselI0 (beta). It is 1 / I0(beta) at the ends, not 0.
double kaiserWindow (double u, double beta, double i0Beta) noexcept;

// The ideal low-pass's impulse response at distance d (samples) for a cut-off of fc cycles per
// sample: sin(2 pi fc d) / (pi d), and 2 fc where |d| < 1e-12.
double lowPassSinc (double fc, double d) noexcept;

// The rate converters' kernel: a sinc of cut-off `cutoffCycles` under a Kaiser window that
// reaches zero at halfWidth samples either side of the output position.
struct WindowedSincKernel
{
    std::int32_t halfWidth = 32;
    double beta = 8.0;
    double cutoffCycles = 0.5; // fc, cycles per input sample
    double i0Beta = 1.0;       // besselI0 (beta)

    static WindowedSincKernel make (std::int32_t halfWidth, double beta, double cutoffCycles) noexcept
    {
        return { halfWidth, beta, cutoffCycles, besselI0 (beta) };
    }

    // The 2 * halfWidth weights for an output position `fraction` (0 <= fraction <= 1) past an
    // input sample m: weight t belongs to input m - halfWidth + 1 + t, at distance
    // fraction + halfWidth - 1 - t. Returns their sum, unnormalised.
    double computeRow (double fraction, double* row) const noexcept;
};
} // namespace kestruneamp
