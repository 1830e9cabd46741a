#pragma once

#include "PartialFit.h"
#include "StringModel.h"
#include "TunerResult.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace kestruneamp
{
// A peak of a pass spectrum.
struct SpectralPeak
{
    double frequency = 0.0; // Hz
    double amplitude = 0.0;
    bool alive = true;
};

// Which peak a pass took for a string's fundamental, and how.
struct StringHypothesis
{
    std::int32_t state = 0; // 0 none; 1 found directly or through its octave; 2 fallback on a known line
    bool onHumLine = false; // (fallback) its peak lies on a hum line
    double lo = 0.0;        // search range of the fundamental, Hz
    double hi = 0.0;
    std::int32_t partialCount = 0;
};

// True when f lies on a line of the hum snapshot (bit q of the mask for harmonic q of humHz).
bool isHumLine (double frequency, double tolerance, double humHz, std::uint32_t humMask) noexcept;
// True when f lies on a harmonic of 50 or 60 Hz.
bool isNearMains (double frequency, double tolerance) noexcept;

// The verdicts of one pass: per string whether it sounds, whether its measurement can be trusted
// and what its frequency and uncertainty are, from the pass's fitted tracks. The pitch core sets
// the pass inputs, calls preparePass once after the fits and judge once per string. Buffers are
// sized in prepare; nothing allocates afterwards. Message thread only.
class StringVerdicts
{
public:
    // The pass, as the pitch core holds it.
    std::int32_t pass = 0; // 0 whole window, 1 and 2 its halves
    double decimatedRate = 0.0;
    double upper = 0.0; // upper frequency limit, Hz
    double floorAmplitude = 0.001;
    double peakThreshold = 0.0;
    double humHz = 0.0;
    std::uint32_t humMask = 0;
    const SpectralPeak* peaks = nullptr;
    std::int32_t peakCount = 0;
    const StringHypothesis* hypotheses = nullptr;
    const double* targets = nullptr;
    std::int32_t stringCount = 0;
    PartialFit* fit = nullptr; // its tracks, pass length, FFT size and noise scale
    FitGroup* groups = nullptr;
    std::int32_t groupCount = 0;
    // The retry of pass 0 with avoided fundamentals.
    bool windowRunning = true;
    std::int32_t retryCount = 0;
    bool retryFlag = false;
    std::array<double, 6> avoidedFundamentals {};

    // Per pass (levels, mains flag, decays) and from pass 0 (weights, overlaps, refined flags: a
    // partial was left out of the string's estimate as overlapped).
    std::array<double, 6> levels {};
    double loudestLevel = 0.0;
    bool mainsInterference = false;
    std::array<std::array<double, 41>, 6> partialWeights {};
    std::array<std::array<std::uint8_t, 41>, 6> overlapped {};
    std::array<bool, 6> refined {};
    std::array<double, 6> decay {};

    void prepare();
    // String levels and the mains-interference flag of the pass (pass 0 also clears the weights,
    // overlaps and refined flags).
    void preparePass() noexcept;
    // The reading of string a in this pass.
    StringReading judge (std::int32_t a) noexcept;

    bool isSteadyHarmonicSeries (std::int32_t a, std::int32_t fundamentalTrack) const noexcept;
    bool hasSubharmonicEvidence (std::int32_t a, double frequency, double tolerance) const noexcept;
    // The string's first partial (Hz) and its sigma (cents), from the stiff-string fit of its
    // clean partials (all of them when every one is overlapped); the fundamental track alone
    // when none has a weight, and not a number when the fit overflowed.
    std::pair<double, double> refineFundamental (std::int32_t a, std::int32_t fundamentalTrack) noexcept;

private:
    std::vector<PartialTrack> savedTracks;
    std::vector<FitGroup> savedGroups;
    std::vector<std::complex<double>> kernelScratch;
    std::vector<std::complex<double>> modelScratch;

    double passSeconds() const noexcept;
    double midWindowAmplitude (const PartialTrack& track) const noexcept;
    bool groupHoldsActiveTrackOf (const FitGroup& group, std::int32_t a) const noexcept;
    bool isNeeded (std::int32_t a) noexcept;
    void markRetry (std::int32_t a, double frequency) noexcept;
};
} // namespace kestruneamp
