#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

namespace kestruneamp
{
// One partial of a hypothesised string (or one line of the hum snapshot) as a damped sinusoid:
// frequency and damping per decimated sample, complex amplitude, the priors that tie it to its
// string's model or its hum line, and the band its frequency may not leave. Tracks live for one
// pass of the polyphonic analyser. Message thread only.
struct PartialTrack
{
    std::int32_t string = -1;  // 0..5, or -1 for a hum track
    std::int32_t harmonic = 1; // partial number (hum harmonic for hum tracks)
    std::uint8_t fallback = 0; // the string's hypothesis is only a fallback
    std::uint8_t aboveCeiling = 0;
    std::uint8_t active = 1;
    double omega = 0.0; // radians per decimated sample
    double alpha = 0.0; // amplitude decays as e^(-alpha n)
    std::complex<double> amplitude {};
    double priorOmega = 0.0;
    double priorOmegaSigma = 0.0; // 0 = no prior
    double priorAlpha = 0.0;
    double priorAlphaSigma = 0.0; // 0 = no prior
    double bandLo = 0.0;
    double bandHi = 3.14159265358979323846;
    double omegaVariance = std::numeric_limits<double>::infinity(); // infinity = not measured
};

// Tracks close in frequency, fitted jointly over one stretch of spectrum bins.
struct FitGroup
{
    std::int32_t firstTrack = 0;
    std::int32_t trackCount = 1; // 1..8
    std::int32_t lowestBin = 0;
    std::int32_t highestBin = 0; // at most lowestBin + 511
    double initialEnergy = 0.0;
    double cost = 0.0;
    double normalisedCost = 0.0;
};

// The two geometric sums of one kernel point: S = sum z^n and S1 = sum n z^n over n < L.
struct HannSums
{
    std::complex<double> s;
    std::complex<double> s1;
};

// S and S1 for z = e^exponent over the pass length; at z = 1 (|z - 1|^2 < 1e-20) the limits L
// and L (L - 1) / 2 replace the closed forms, which divide by zero there.
HannSums hannSeriesSums (std::complex<double> exponent, std::int32_t passLength) noexcept;

// A complex product written out. The operator checks its result for NaN and may call a library
// routine, which costs the kernels' and the transform's inner loops dearly; for finite values both
// give the same bits.
inline std::complex<double> complexProduct (std::complex<double> a, std::complex<double> b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// Bins per kernel block: a group spans at most this many bins.
constexpr std::int32_t kernelBins = 512;

// A pass as its kernels see it: length L, FFT size N and the rotations, which depend on them alone:
// from bin to bin e^(-2 pi i / N), its L-th power, and e^(2 pi i / L) between the Hann window's
// terms.
struct KernelPass
{
    std::int32_t passLength = 0;
    std::int32_t fftSize = 0;
    std::complex<double> step, stepPowerL, up;

    static KernelPass of (std::int32_t passLength, std::int32_t fftSize) noexcept;
};

// The Hann-windowed spectrum of the unit damped exponential e^((i omega - alpha) n), n < L, at
// binCount consecutive bins of the N-point transform from firstBin, with its derivative by omega
// (the damping derivative is i times it), and the same for the mirrored exponential (-omega) when
// withMirror is set. Writes four blocks of kernelBins entries: kernel, mirror kernel, kernel
// derivative, mirror derivative (by the track's own omega; its damping derivative is -i times
// it). Returns the work units spent (16 per bin).
std::int64_t dampedSpectrum (std::int32_t passLength,
                             std::int32_t fftSize,
                             std::int32_t firstBin,
                             std::int32_t binCount,
                             double omega,
                             double alpha,
                             bool withMirror,
                             std::complex<double>* kernels) noexcept;

// The same for a pass whose rotations were computed beforehand.
std::int64_t dampedSpectrum (const KernelPass& pass,
                             std::int32_t firstBin,
                             std::int32_t binCount,
                             double omega,
                             double alpha,
                             bool withMirror,
                             std::complex<double>* kernels) noexcept;

// In-place Cholesky factorisation of the symmetric size x size matrix (row stride 32) and solve;
// the vector is replaced by the solution. False when a pivot is not positive.
bool choleskySolve (double* matrix, double* vector, std::int32_t size) noexcept;

// The fit of damped sinusoids to a pass spectrum: the pass (set by the caller before each pass),
// the pass's tracks, and the workspaces sized once in prepare so that fitting allocates nothing.
// Message thread only.
class PartialFit
{
public:
    static constexpr std::int32_t maxTracks = 8;
    static constexpr std::int32_t maxParameters = 4 * maxTracks;
    static constexpr std::int32_t maxRows = 2 * kernelBins;

    // The pass: its spectrum (bins 0..N/2 at least), pass length L, FFT size N and noise figures.
    const std::complex<double>* spectrum = nullptr;
    std::int32_t passLength = 0;
    std::int32_t fftSize = 0;
    double fitNoiseScale = 1.0;
    double noisePower = 0.0;
    // All tracks of the pass; groups index into them.
    PartialTrack* tracks = nullptr;
    std::int32_t trackCount = 0;
    // Work units spent, for the analyser's budget.
    std::int64_t workDone = 0;

    void prepare();

    // Residual r = target - model and its Jacobian (real and imaginary parts as rows; per track
    // the columns real amplitude, imaginary amplitude, omega, alpha) of the group's active tracks
    // for a parameter set, into workspace 0 or 1. Returns the sum of squared residuals. The
    // group's target must have been formed by fitGroup.
    double groupResidual (const FitGroup& group, const double* parameters, int workspace) noexcept;

    // Fits the active tracks of a group by Levenberg-Marquardt (at most maxIterations accepted
    // steps); with evaluateOnly only the amplitudes and the costs. Writes the parameters, the
    // costs and each track's frequency variance back.
    void fitGroup (FitGroup& group, std::int32_t maxIterations, bool evaluateOnly) noexcept;

    // The power of each of the group's bins (kernelBins at most, into power) left by the active
    // tracks with an amplitude: where a track that sat out the fit may restart.
    void residualPower (const FitGroup& group, double* power) noexcept;

private:
    std::vector<std::complex<double>> target;        // kernelBins
    std::vector<std::complex<double>> model;         // kernelBins: groupResidual's sum of the tracks
    std::vector<std::complex<double>> kernels;       // maxTracks x 4 x kernelBins
    std::array<std::vector<double>, 2> residuals;    // maxRows each
    std::array<std::vector<double>, 2> jacobians;    // maxRows x maxParameters each, column-major
    std::array<std::int32_t, maxTracks> unknowns {}; // track indices of the group's active tracks
    std::int32_t unknownCount = 0;
    std::int32_t binCount = 0;
    std::int32_t lowestBin = 0;
    double amplitudeWeight = 0.0;
    double initialEnergyOf = 0.0;
    KernelPass kernelPass {}; // the pass the kernels were last made for

    void formTarget (const FitGroup& group) noexcept;
    // dampedSpectrum over the group's bins, with the pass's rotations.
    std::int64_t groupKernels (double omega, double alpha, bool withMirror, std::complex<double>* out) noexcept;
    double normalisedCost (double cost, const double* parameters) const noexcept;
    double priorTerms (const PartialTrack& track, const double* parameters) const noexcept;
    void normalEquations (int workspace, double* matrix, double* gradient, std::int32_t columns) noexcept;
};
} // namespace kestruneamp
