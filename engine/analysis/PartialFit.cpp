#include "PartialFit.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
using Complex = std::complex<double>;
constexpr double twoPi = 6.283185307179586476925;

// S and S1 from z, 1 - z^L and L z^L; S1 = (z S - L z^L) / (1 - z).
HannSums seriesSums (Complex z, Complex oneMinusZPowerL, Complex lengthZPowerL, double length) noexcept
{
    const Complex d = 1.0 - z;
    const double squared = d.real() * d.real() + d.imag() * d.imag();
    if (squared < 1.0e-20)
        return { Complex (length, 0.0), Complex (0.5 * length * (length - 1.0), 0.0) };
    // One reciprocal for both quotients: a general complex division is the kernels' dearest step.
    const Complex reciprocal { d.real() / squared, -d.imag() / squared };
    const Complex s = complexProduct (oneMinusZPowerL, reciprocal);
    return { s, complexProduct (complexProduct (z, s) - lengthZPowerL, reciprocal) };
}

// Two neighbouring bins side by side, one in each lane of a part: the kernels work on both at
// once, and every lane rounds exactly as seriesSums' scalar steps do.
typedef double Pair __attribute__ ((vector_size (2 * sizeof (double))));

struct ComplexPair
{
    Pair re, im;
};

ComplexPair times (ComplexPair a, ComplexPair b) noexcept
{
    return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
}

ComplexPair times (ComplexPair a, Complex b) noexcept
{
    return { a.re * b.real() - a.im * b.imag(), a.re * b.imag() + a.im * b.real() };
}

struct HannSumsPair
{
    ComplexPair s, s1;
};

// seriesSums for two bins.
HannSumsPair seriesSums (ComplexPair z, ComplexPair oneMinusZPowerL, ComplexPair lengthZPowerL, double length) noexcept
{
    const ComplexPair d { 1.0 - z.re, -z.im };
    const Pair squared = d.re * d.re + d.im * d.im;
    const ComplexPair reciprocal { d.re / squared, -d.im / squared };
    const ComplexPair s = times (oneMinusZPowerL, reciprocal);
    const ComplexPair zs = times (z, s);
    const ComplexPair s1 = times ({ zs.re - lengthZPowerL.re, zs.im - lengthZPowerL.im }, reciprocal);
    // At z = 1 the closed forms divide by zero: the limits replace them in that lane.
    const auto limit = squared < 1.0e-20;
    const double limitS1 = 0.5 * length * (length - 1.0);
    const Pair zero {};
    return { { limit ? Pair { length, length } : s.re, limit ? zero : s.im },
             { limit ? Pair { limitS1, limitS1 } : s1.re, limit ? zero : s1.im } };
}

// Copies the size x size block of a matrix with row stride 32: a small group's system is a corner
// of the workspace, and copying the whole of it on every try would cost more than the solve.
void copyBlock (const std::array<double, 32 * 32>& from, std::array<double, 32 * 32>& to, std::int32_t size) noexcept
{
    for (std::int32_t row = 0; row < size; ++row)
        std::copy_n (from.begin() + 32 * row, size, to.begin() + 32 * row);
}

// A partial low enough in the pass to overlap its own negative-frequency image (under 40 bins of
// the unpadded pass) is modelled with it.
bool needsMirror (double omega, std::int32_t passLength) noexcept
{
    return 2.0 * omega / (twoPi / passLength) < 80.0;
}
} // namespace

HannSums hannSeriesSums (Complex exponent, std::int32_t passLength) noexcept
{
    const double length = passLength;
    const Complex zPowerL = std::exp (length * exponent);
    return seriesSums (std::exp (exponent), 1.0 - zPowerL, length * zPowerL, length);
}

KernelPass KernelPass::of (std::int32_t passLength, std::int32_t fftSize) noexcept
{
    const double length = passLength;
    const double binOmega = twoPi / fftSize;
    return { passLength,
             fftSize,
             std::polar (1.0, -binOmega),
             std::polar (1.0, -binOmega * length),
             std::polar (1.0, twoPi / length) };
}

std::int64_t dampedSpectrum (std::int32_t passLength,
                             std::int32_t fftSize,
                             std::int32_t firstBin,
                             std::int32_t binCount,
                             double omega,
                             double alpha,
                             bool withMirror,
                             Complex* kernels) noexcept
{
    return dampedSpectrum (KernelPass::of (passLength, fftSize), firstBin, binCount, omega, alpha, withMirror, kernels);
}

std::int64_t dampedSpectrum (const KernelPass& pass,
                             std::int32_t firstBin,
                             std::int32_t binCount,
                             double omega,
                             double alpha,
                             bool withMirror,
                             Complex* kernels) noexcept
{
    const double length = pass.passLength;
    const double binOmega = twoPi / pass.fftSize;
    const Complex step = pass.step;
    const Complex stepPowerL = pass.stepPowerL;
    const Complex up = pass.up;
    const Complex down = std::conj (up);

    // The kernel's three Hann terms share z^L, because (z e^(+-2 pi i / L))^L = z^L. The
    // derivative is by the exponential's own frequency: i times the sums' derivative, or -i for
    // the mirror. z and z^L step along the bins one after the other into the output blocks first;
    // the sums then take them two bins at a time.
    auto run = [&] (double frequency, Complex* kernel, Complex* derivative, bool mirror) {
        const Complex start { -alpha, frequency - binOmega * firstBin };
        Complex z = std::exp (start);
        Complex zPowerL = std::exp (length * start);
        for (std::int32_t j = 0; j < binCount; ++j)
        {
            kernel[j] = z;
            derivative[j] = zPowerL;
            z = complexProduct (z, step);
            zPowerL = complexProduct (zPowerL, stepPowerL);
        }
        for (std::int32_t j = 0; j < binCount; j += 2)
        {
            const std::int32_t next = std::min (j + 1, binCount - 1);
            const ComplexPair zs { Pair { kernel[j].real(), kernel[next].real() },
                                   Pair { kernel[j].imag(), kernel[next].imag() } };
            const ComplexPair zPowerLs { Pair { derivative[j].real(), derivative[next].real() },
                                         Pair { derivative[j].imag(), derivative[next].imag() } };
            const ComplexPair oneMinusZPowerL { 1.0 - zPowerLs.re, -zPowerLs.im };
            const ComplexPair lengthZPowerL { zPowerLs.re * length, zPowerLs.im * length };
            const HannSumsPair centre = seriesSums (zs, oneMinusZPowerL, lengthZPowerL, length);
            const HannSumsPair above = seriesSums (times (zs, up), oneMinusZPowerL, lengthZPowerL, length);
            const HannSumsPair below = seriesSums (times (zs, down), oneMinusZPowerL, lengthZPowerL, length);
            const ComplexPair k { 0.5 * centre.s.re - 0.25 * (above.s.re + below.s.re),
                                  0.5 * centre.s.im - 0.25 * (above.s.im + below.s.im) };
            const ComplexPair sums { 0.5 * centre.s1.re - 0.25 * (above.s1.re + below.s1.re),
                                     0.5 * centre.s1.im - 0.25 * (above.s1.im + below.s1.im) };
            const ComplexPair dk = mirror ? ComplexPair { sums.im, -sums.re } : ComplexPair { -sums.im, sums.re };
            kernel[next] = { k.re[1], k.im[1] };
            derivative[next] = { dk.re[1], dk.im[1] };
            kernel[j] = { k.re[0], k.im[0] };
            derivative[j] = { dk.re[0], dk.im[0] };
        }
    };

    run (omega, kernels, kernels + 2 * kernelBins, false);
    if (withMirror)
        run (-omega, kernels + kernelBins, kernels + 3 * kernelBins, true);
    return 16 * static_cast<std::int64_t> (binCount);
}

bool choleskySolve (double* matrix, double* vector, std::int32_t size) noexcept
{
    constexpr std::int32_t stride = 32;
    for (std::int32_t j = 0; j < size; ++j)
    {
        const double* rowJ = matrix + j * stride;
        double pivot = rowJ[j];
        for (std::int32_t k = 0; k < j; ++k)
            pivot -= rowJ[k] * rowJ[k];
        if (! (pivot > 0.0))
            return false;
        const double root = std::sqrt (pivot);
        matrix[j * stride + j] = root;
        // Two rows at a time, so that their sums' chains of subtractions overlap.
        std::int32_t i = j + 1;
        for (; i + 1 < size; i += 2)
        {
            double* row0 = matrix + i * stride;
            double* row1 = row0 + stride;
            double sum0 = row0[j], sum1 = row1[j];
            for (std::int32_t k = 0; k < j; ++k)
            {
                sum0 -= row0[k] * rowJ[k];
                sum1 -= row1[k] * rowJ[k];
            }
            row0[j] = sum0 / root;
            row1[j] = sum1 / root;
        }
        if (i < size)
        {
            double* row = matrix + i * stride;
            double sum = row[j];
            for (std::int32_t k = 0; k < j; ++k)
                sum -= row[k] * rowJ[k];
            row[j] = sum / root;
        }
    }
    for (std::int32_t i = 0; i < size; ++i)
    {
        double sum = vector[i];
        for (std::int32_t k = 0; k < i; ++k)
            sum -= matrix[i * stride + k] * vector[k];
        vector[i] = sum / matrix[i * stride + i];
    }
    for (std::int32_t i = size - 1; i >= 0; --i)
    {
        double sum = vector[i];
        for (std::int32_t k = i + 1; k < size; ++k)
            sum -= matrix[k * stride + i] * vector[k];
        vector[i] = sum / matrix[i * stride + i];
    }
    return true;
}

void PartialFit::prepare()
{
    target.assign (kernelBins, {});
    model.assign (kernelBins, {});
    kernels.assign (static_cast<std::size_t> (maxTracks * 4 * kernelBins), {});
    for (auto& r : residuals)
        r.assign (maxRows, 0.0);
    for (auto& j : jacobians)
        j.assign (static_cast<std::size_t> (maxRows * maxParameters), 0.0);
}

void PartialFit::formTarget (const FitGroup& group) noexcept
{
    const double binOmega = twoPi / fftSize;
    const double binStep = twoPi / passLength;
    lowestBin = group.lowestBin;
    binCount = std::clamp (group.highestBin - group.lowestBin + 1, 0, kernelBins);
    for (std::int32_t j = 0; j < binCount; ++j)
        target[static_cast<std::size_t> (j)] = spectrum[lowestBin + j];

    // Strong neighbours outside the group leak into its bins: take their model out first.
    const double lo = lowestBin * binOmega - 16.0 * binStep;
    const double hi = group.highestBin * binOmega + 16.0 * binStep;
    Complex* scratch = kernels.data();
    for (std::int32_t t = 0; t < trackCount; ++t)
    {
        const PartialTrack& track = tracks[t];
        if (t >= group.firstTrack && t < group.firstTrack + group.trackCount)
            continue;
        if (! track.active || track.amplitude == Complex() || track.omega < lo || track.omega > hi)
            continue;
        const bool mirror = needsMirror (track.omega, passLength);
        workDone += groupKernels (track.omega, track.alpha, mirror, scratch);
        for (std::int32_t j = 0; j < binCount; ++j)
        {
            Complex model = track.amplitude * scratch[j];
            if (mirror)
                model += std::conj (track.amplitude) * scratch[kernelBins + j];
            target[static_cast<std::size_t> (j)] -= model;
        }
    }

    double energy = 0.0, largest = 0.0;
    for (std::int32_t j = 0; j < binCount; ++j)
    {
        energy += std::norm (target[static_cast<std::size_t> (j)]);
        largest = std::max (largest, std::abs (target[static_cast<std::size_t> (j)]));
    }
    initialEnergyOf = energy;
    const double scale = std::max (2.0 * largest / (0.5 * passLength), 1.0e-30);
    amplitudeWeight = 1.0 / (scale * scale);

    unknownCount = 0;
    for (std::int32_t t = group.firstTrack; t < group.firstTrack + group.trackCount && t < trackCount; ++t)
        if (tracks[t].active && unknownCount < maxTracks)
            unknowns[static_cast<std::size_t> (unknownCount++)] = t;
}

std::int64_t PartialFit::groupKernels (double omega, double alpha, bool withMirror, Complex* out) noexcept
{
    if (kernelPass.passLength != passLength || kernelPass.fftSize != fftSize)
        kernelPass = KernelPass::of (passLength, fftSize);
    return dampedSpectrum (kernelPass, lowestBin, binCount, omega, alpha, withMirror, out);
}

double PartialFit::groupResidual (const FitGroup& group, const double* parameters, int workspace) noexcept
{
    (void) group;
    std::array<bool, maxTracks> mirrors {};
    for (std::int32_t u = 0; u < unknownCount; ++u)
    {
        const double omega = parameters[4 * u + 2];
        mirrors[static_cast<std::size_t> (u)] = needsMirror (omega, passLength);
        workDone += groupKernels (
            omega, parameters[4 * u + 3], mirrors[static_cast<std::size_t> (u)], kernels.data() + 4 * kernelBins * u);
    }

    // Track by track over the bins, so that each Jacobian column is written in one sweep; every
    // bin's model still adds the tracks up in their order.
    double* residual = residuals[static_cast<std::size_t> (workspace)].data();
    double* jacobian = jacobians[static_cast<std::size_t> (workspace)].data();
    std::fill_n (model.begin(), binCount, Complex());
    for (std::int32_t u = 0; u < unknownCount; ++u)
    {
        const Complex* k = kernels.data() + 4 * kernelBins * u;
        const Complex* km = k + kernelBins;
        const Complex* dk = k + 2 * kernelBins;
        const Complex* dkm = k + 3 * kernelBins;
        const Complex a { parameters[4 * u], parameters[4 * u + 1] };
        const Complex conjugate = std::conj (a);
        double* amplitudeReal = jacobian + static_cast<std::size_t> (4 * u * maxRows);
        double* amplitudeImag = amplitudeReal + maxRows;
        double* frequency = amplitudeImag + maxRows;
        double* damping = frequency + maxRows;
        // By the damping, the kernel's derivative turns by i and the mirror's by -i.
        if (mirrors[static_cast<std::size_t> (u)])
            for (std::int32_t j = 0; j < binCount; ++j)
            {
                model[static_cast<std::size_t> (j)] += complexProduct (a, k[j]) + complexProduct (conjugate, km[j]);
                const Complex sum = k[j] + km[j];
                const Complex difference = k[j] - km[j];
                const Complex byFrequency = complexProduct (a, dk[j]) + complexProduct (conjugate, dkm[j]);
                const Complex byDamping = complexProduct (a, Complex (-dk[j].imag(), dk[j].real()))
                                          + complexProduct (conjugate, Complex (dkm[j].imag(), -dkm[j].real()));
                amplitudeReal[2 * j] = sum.real();
                amplitudeReal[2 * j + 1] = sum.imag();
                amplitudeImag[2 * j] = -difference.imag();
                amplitudeImag[2 * j + 1] = difference.real();
                frequency[2 * j] = byFrequency.real();
                frequency[2 * j + 1] = byFrequency.imag();
                damping[2 * j] = byDamping.real();
                damping[2 * j + 1] = byDamping.imag();
            }
        else
            for (std::int32_t j = 0; j < binCount; ++j)
            {
                model[static_cast<std::size_t> (j)] += complexProduct (a, k[j]);
                const Complex byFrequency = complexProduct (a, dk[j]);
                const Complex byDamping = complexProduct (a, Complex (-dk[j].imag(), dk[j].real()));
                amplitudeReal[2 * j] = k[j].real();
                amplitudeReal[2 * j + 1] = k[j].imag();
                amplitudeImag[2 * j] = -k[j].imag();
                amplitudeImag[2 * j + 1] = k[j].real();
                frequency[2 * j] = byFrequency.real();
                frequency[2 * j + 1] = byFrequency.imag();
                damping[2 * j] = byDamping.real();
                damping[2 * j + 1] = byDamping.imag();
            }
    }
    double sum = 0.0;
    for (std::int32_t j = 0; j < binCount; ++j)
    {
        const Complex r = target[static_cast<std::size_t> (j)] - model[static_cast<std::size_t> (j)];
        residual[2 * j] = r.real();
        residual[2 * j + 1] = r.imag();
        sum += r.real() * r.real() + r.imag() * r.imag();
    }
    return sum;
}

void PartialFit::normalEquations (int workspace, double* matrix, double* gradient, std::int32_t columns) noexcept
{
    const double* residual = residuals[static_cast<std::size_t> (workspace)].data();
    const double* jacobian = jacobians[static_cast<std::size_t> (workspace)].data();
    const std::int32_t rows = 2 * binCount;
    auto column = [jacobian] (std::int32_t c) { return jacobian + static_cast<std::size_t> (c * maxRows); };
    for (std::int32_t a = 0; a < columns; ++a)
    {
        const double* ca = column (a);
        // Four products at a time: each sum still runs over the rows in order, but the four
        // chains of additions overlap instead of waiting on one another.
        std::int32_t b = 0;
        for (; b + 3 <= a; b += 4)
        {
            const double* c0 = column (b);
            const double* c1 = column (b + 1);
            const double* c2 = column (b + 2);
            const double* c3 = column (b + 3);
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            for (std::int32_t r = 0; r < rows; ++r)
            {
                s0 += ca[r] * c0[r];
                s1 += ca[r] * c1[r];
                s2 += ca[r] * c2[r];
                s3 += ca[r] * c3[r];
            }
            const double sums[4] = { s0, s1, s2, s3 };
            for (std::int32_t i = 0; i < 4; ++i)
            {
                matrix[a * 32 + b + i] = sums[i];
                matrix[(b + i) * 32 + a] = sums[i];
            }
        }
        for (; b <= a; ++b)
        {
            const double* cb = column (b);
            double sum = 0.0;
            for (std::int32_t r = 0; r < rows; ++r)
                sum += ca[r] * cb[r];
            matrix[a * 32 + b] = sum;
            matrix[b * 32 + a] = sum;
        }
        double g = 0.0;
        for (std::int32_t r = 0; r < rows; ++r)
            g += ca[r] * residual[r];
        gradient[a] = g;
    }
}

double PartialFit::priorTerms (const PartialTrack& track, const double* p) const noexcept
{
    double sum = 0.0;
    if (track.priorOmegaSigma > 0.0)
    {
        const double z = (p[2] - track.priorOmega) / track.priorOmegaSigma;
        sum += z * z;
    }
    if (track.priorAlphaSigma > 0.0)
    {
        const double z = (p[3] - track.priorAlpha) / track.priorAlphaSigma;
        sum += z * z;
    }
    return sum;
}

double PartialFit::normalisedCost (double cost, const double* parameters) const noexcept
{
    double sum = cost / fitNoiseScale;
    for (std::int32_t u = 0; u < unknownCount; ++u)
    {
        const double* p = parameters + 4 * u;
        sum += priorTerms (tracks[unknowns[static_cast<std::size_t> (u)]], p);
        sum += amplitudeWeight * (p[0] * p[0] + p[1] * p[1]);
    }
    return sum;
}

void PartialFit::residualPower (const FitGroup& group, double* power) noexcept
{
    formTarget (group);
    Complex* scratch = kernels.data();
    for (std::int32_t t = group.firstTrack; t < group.firstTrack + group.trackCount && t < trackCount; ++t)
    {
        const PartialTrack& track = tracks[t];
        if (! track.active || track.amplitude == Complex())
            continue;
        const bool mirror = needsMirror (track.omega, passLength);
        workDone += groupKernels (track.omega, track.alpha, mirror, scratch);
        for (std::int32_t j = 0; j < binCount; ++j)
            target[static_cast<std::size_t> (j)] -=
                track.amplitude * scratch[j] + (mirror ? std::conj (track.amplitude) * scratch[kernelBins + j] : Complex());
    }
    for (std::int32_t j = 0; j < binCount; ++j)
        power[j] = std::norm (target[static_cast<std::size_t> (j)]);
}

void PartialFit::fitGroup (FitGroup& group, std::int32_t maxIterations, bool evaluateOnly) noexcept
{
    formTarget (group);
    group.initialEnergy = initialEnergyOf;
    if (unknownCount == 0)
    {
        group.cost = initialEnergyOf;
        group.normalisedCost = initialEnergyOf / fitNoiseScale;
        return;
    }

    const std::int32_t count = 4 * unknownCount;
    const double length = passLength;
    std::array<double, maxParameters> current {}, candidate {}, step {}, baseGradient {};
    std::array<double, 32 * 32> matrix {}, baseMatrix {};
    for (std::int32_t u = 0; u < unknownCount; ++u)
    {
        const PartialTrack& track = tracks[unknowns[static_cast<std::size_t> (u)]];
        current[static_cast<std::size_t> (4 * u)] = track.amplitude.real();
        current[static_cast<std::size_t> (4 * u + 1)] = track.amplitude.imag();
        current[static_cast<std::size_t> (4 * u + 2)] = track.omega;
        current[static_cast<std::size_t> (4 * u + 3)] = track.alpha;
    }

    // The amplitudes enter linearly: solve them for the current frequencies and dampings first.
    int work = 0;
    groupResidual (group, current.data(), work);
    normalEquations (work, baseMatrix.data(), baseGradient.data(), count);
    {
        const std::int32_t n = 2 * unknownCount;
        for (std::int32_t a = 0; a < n; ++a)
        {
            const std::int32_t ca = 4 * (a / 2) + a % 2;
            for (std::int32_t b = 0; b < n; ++b)
                matrix[static_cast<std::size_t> (a * 32 + b)] =
                    baseMatrix[static_cast<std::size_t> (ca * 32 + 4 * (b / 2) + b % 2)] / fitNoiseScale;
            matrix[static_cast<std::size_t> (a * 33)] *= 1.000000001;
            step[static_cast<std::size_t> (a)] = baseGradient[static_cast<std::size_t> (ca)] / fitNoiseScale;
        }
        if (choleskySolve (matrix.data(), step.data(), n))
            for (std::int32_t a = 0; a < n; ++a)
                current[static_cast<std::size_t> (4 * (a / 2) + a % 2)] += step[static_cast<std::size_t> (a)];
    }
    double cost = groupResidual (group, current.data(), work);
    double costNormalised = normalisedCost (cost, current.data());

    if (! evaluateOnly)
    {
        double lambda = 0.001;
        std::int32_t accepted = 0, failures = 0;
        bool build = true;
        while (accepted < maxIterations && failures < 10)
        {
            if (build)
            {
                normalEquations (work, baseMatrix.data(), baseGradient.data(), count);
                workDone += static_cast<std::int64_t> (count + 1) * count * 2 * binCount;
                for (std::int32_t a = 0; a < count; ++a)
                {
                    for (std::int32_t b = 0; b < count; ++b)
                        baseMatrix[static_cast<std::size_t> (a * 32 + b)] /= fitNoiseScale;
                    baseGradient[static_cast<std::size_t> (a)] /= fitNoiseScale;
                }
                for (std::int32_t u = 0; u < unknownCount; ++u)
                {
                    const PartialTrack& track = tracks[unknowns[static_cast<std::size_t> (u)]];
                    const double* p = current.data() + 4 * u;
                    for (int c = 0; c < 2; ++c)
                    {
                        baseMatrix[static_cast<std::size_t> ((4 * u + c) * 33)] += amplitudeWeight;
                        baseGradient[static_cast<std::size_t> (4 * u + c)] -= amplitudeWeight * p[c];
                    }
                    if (track.priorOmegaSigma > 0.0)
                    {
                        const double w = 1.0 / (track.priorOmegaSigma * track.priorOmegaSigma);
                        baseMatrix[static_cast<std::size_t> ((4 * u + 2) * 33)] += w;
                        baseGradient[static_cast<std::size_t> (4 * u + 2)] -= (p[2] - track.priorOmega) * w;
                    }
                    if (track.priorAlphaSigma > 0.0)
                    {
                        const double w = 1.0 / (track.priorAlphaSigma * track.priorAlphaSigma);
                        baseMatrix[static_cast<std::size_t> ((4 * u + 3) * 33)] += w;
                        baseGradient[static_cast<std::size_t> (4 * u + 3)] -= (p[3] - track.priorAlpha) * w;
                    }
                }
                build = false;
            }

            double largestDiagonal = 0.0;
            for (std::int32_t a = 0; a < count; ++a)
                largestDiagonal = std::max (largestDiagonal, baseMatrix[static_cast<std::size_t> (a * 33)]);
            copyBlock (baseMatrix, matrix, count);
            for (std::int32_t a = 0; a < count; ++a)
            {
                double& d = matrix[static_cast<std::size_t> (a * 33)];
                d += std::max (1.0e-12 * largestDiagonal, d) * lambda + 1.0e-300;
                step[static_cast<std::size_t> (a)] = baseGradient[static_cast<std::size_t> (a)];
            }
            if (! choleskySolve (matrix.data(), step.data(), count))
            {
                lambda *= 10.0;
                ++failures;
                continue;
            }

            for (std::int32_t u = 0; u < unknownCount; ++u)
            {
                const PartialTrack& track = tracks[unknowns[static_cast<std::size_t> (u)]];
                for (int c = 0; c < 4; ++c)
                {
                    const auto i = static_cast<std::size_t> (4 * u + c);
                    candidate[i] = current[i] + step[i];
                }
                double& omega = candidate[static_cast<std::size_t> (4 * u + 2)];
                double& alpha = candidate[static_cast<std::size_t> (4 * u + 3)];
                omega = std::clamp (omega, track.bandLo, track.bandHi);
                alpha = std::clamp (alpha, -1.0 / length, 40.0 / length);
            }
            const double candidateCost = groupResidual (group, candidate.data(), 1 - work);
            const double candidateNormalised = normalisedCost (candidateCost, candidate.data());
            if (candidateNormalised < costNormalised)
            {
                const double improvement = costNormalised - candidateNormalised;
                current = candidate;
                work = 1 - work;
                cost = candidateCost;
                costNormalised = candidateNormalised;
                ++accepted;
                failures = 0;
                build = true;
                if (improvement < 1.0e-10 * candidateNormalised + 1.0e-12)
                    break;
                lambda = std::max (1.0e-12, 0.2 * lambda);
            }
            else
            {
                lambda *= 8.0;
                ++failures;
            }
        }

        // Two tracks may have converged on each other's partials: exchange them when that suits
        // their priors better.
        bool exchangedAny = false;
        for (std::int32_t pass = 0; pass < unknownCount; ++pass)
        {
            bool exchanged = false;
            for (std::int32_t a = 0; a < unknownCount; ++a)
                for (std::int32_t b = a + 1; b < unknownCount; ++b)
                {
                    const PartialTrack& ta = tracks[unknowns[static_cast<std::size_t> (a)]];
                    const PartialTrack& tb = tracks[unknowns[static_cast<std::size_t> (b)]];
                    double* pa = current.data() + 4 * a;
                    double* pb = current.data() + 4 * b;
                    const double now = priorTerms (ta, pa) + priorTerms (tb, pb);
                    const double swapped = priorTerms (ta, pb) + priorTerms (tb, pa);
                    if (now * 0.999999999 > swapped && pb[2] >= ta.bandLo && pb[2] <= ta.bandHi && pa[2] >= tb.bandLo
                        && pa[2] <= tb.bandHi)
                    {
                        std::swap_ranges (pa, pa + 4, pb);
                        exchanged = true;
                    }
                }
            exchangedAny = exchangedAny || exchanged;
            if (! exchanged)
                break;
        }
        if (exchangedAny)
        {
            cost = groupResidual (group, current.data(), work);
            costNormalised = normalisedCost (cost, current.data());
        }
    }

    for (std::int32_t u = 0; u < unknownCount; ++u)
    {
        PartialTrack& track = tracks[unknowns[static_cast<std::size_t> (u)]];
        const double* p = current.data() + 4 * u;
        track.amplitude = { p[0], p[1] };
        if (! evaluateOnly)
        {
            track.omega = p[2];
            track.alpha = p[3];
        }
    }
    group.cost = cost;
    group.normalisedCost = costNormalised;
    if (evaluateOnly)
        return;

    // Each track's frequency variance from the Fisher matrix of the fit, with every prior but the
    // track's own frequency prior, so a prior does not pass for a measurement.
    const double fftOverLength = static_cast<double> (fftSize) / length;
    const double dof = std::max (1.0, binCount - 2.0 * unknownCount * fftOverLength);
    const double noiseVariance = std::max (cost / dof, noisePower) * 0.5 * fftOverLength;
    normalEquations (work, baseMatrix.data(), baseGradient.data(), count);
    for (std::int32_t a = 0; a < count; ++a)
        for (std::int32_t b = 0; b < count; ++b)
            baseMatrix[static_cast<std::size_t> (a * 32 + b)] /= noiseVariance;
    for (std::int32_t u = 0; u < unknownCount; ++u)
    {
        const PartialTrack& track = tracks[unknowns[static_cast<std::size_t> (u)]];
        baseMatrix[static_cast<std::size_t> ((4 * u) * 33)] += amplitudeWeight;
        baseMatrix[static_cast<std::size_t> ((4 * u + 1) * 33)] += amplitudeWeight;
        if (track.priorAlphaSigma > 0.0)
            baseMatrix[static_cast<std::size_t> ((4 * u + 3) * 33)] +=
                1.0 / (track.priorAlphaSigma * track.priorAlphaSigma);
    }
    for (std::int32_t t = 0; t < unknownCount; ++t)
    {
        copyBlock (baseMatrix, matrix, count);
        for (std::int32_t u = 0; u < unknownCount; ++u)
        {
            const PartialTrack& track = tracks[unknowns[static_cast<std::size_t> (u)]];
            if (u != t && track.priorOmegaSigma > 0.0)
                matrix[static_cast<std::size_t> ((4 * u + 2) * 33)] +=
                    1.0 / (track.priorOmegaSigma * track.priorOmegaSigma);
        }
        for (std::int32_t a = 0; a < count; ++a)
        {
            matrix[static_cast<std::size_t> (a * 33)] *= 1.000000000001;
            step[static_cast<std::size_t> (a)] = a == 4 * t + 2 ? 1.0 : 0.0;
        }
        const bool solved = choleskySolve (matrix.data(), step.data(), count);
        const double variance = step[static_cast<std::size_t> (4 * t + 2)];
        tracks[unknowns[static_cast<std::size_t> (t)]].omegaVariance =
            solved && variance > 0.0 ? variance : std::numeric_limits<double>::infinity();
    }
}
} // namespace kestruneamp
