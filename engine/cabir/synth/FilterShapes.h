#pragma once

#include <complex>

namespace cabir::synth
{
// 1 / (re + j im), without the library's care for infinities: these shapes are evaluated millions
// of times per render and their denominators are finite.
inline std::complex<double> reciprocal (double re, double im)
{
    const double scale = 1.0 / (re * re + im * im);
    return { re * scale, -im * scale };
}

// The closed-form filter shapes the physical model evaluates per frequency, with x = f / fc.

// 1 / (1 - x^2 + j x/Q)
inline std::complex<double> lowPass2 (double f, double fc, double q)
{
    const double x = f / fc;
    return reciprocal (1.0 - x * x, x / q);
}

// -x^2 / (1 - x^2 + j x/Q)
inline std::complex<double> highPass2 (double f, double fc, double q)
{
    const double x = f / fc;
    return -x * x * reciprocal (1.0 - x * x, x / q);
}

// (j x/Q) / (1 - x^2 + j x/Q): unit gain at f0.
inline std::complex<double> bandPass (double f, double f0, double q)
{
    const double x = f / f0;
    return std::complex<double> (0.0, x / q) * reciprocal (1.0 - x * x, x / q);
}

// 1 / (1 + j f/fc)
inline std::complex<double> lowPass1 (double f, double fc)
{
    return reciprocal (1.0, f / fc);
}
} // namespace cabir::synth
