#pragma once

#include "PartialFit.h"

#include <cstdint>

namespace kestruneamp
{
// The stiff-string model of one string, ln omega_k = ln f0 + ln k + 1/2 ln (1 + B k^2), fitted to
// its measured partials (f0 as omega, radians per decimated sample), with its covariance.
struct StringModel
{
    bool valid = false;
    double lnF0 = 0.0;
    double b = 0.0; // inharmonicity
    double varLnF0 = 0.0;
    double covariance = 0.0; // of ln f0 and B
    double varB = 0.0;

    // The predicted log frequency of partial k and its variance.
    double predictedLog (std::int32_t k) const noexcept;
    double predictedVariance (std::int32_t k) const noexcept;
};

// One measured partial for the model: x = k^2, y = ln (omega / k), v its variance.
struct ModelPoint
{
    double x = 0.0;
    double y = 0.0;
    double v = 0.0;
    bool protectedPoint = false; // never dropped as an outlier
};

// The inharmonicity the model leans on (a prior of mean 1e-4, precision 2.5e7) and its range.
constexpr double stringPriorB = 1.0e-4;
constexpr double stringPriorPrecision = 2.5e7;
constexpr double stringMaxB = 0.003;

// The weighted Gauss-Newton fit of the model to the points: four iterations from B = 1e-4 under
// the prior on B, B held in [0, 0.003]. Invalid when the weights sum to 0 or the system is
// singular.
StringModel solveStringModel (const ModelPoint* points, std::int32_t count) noexcept;

// One partial of a string for its first-partial fit: its number k, y = ln (omega_k / k) in any
// frequency unit, its weight in the fit and the variance of y.
struct WeightedPartial
{
    std::int32_t k = 1;
    double y = 0.0;
    double weight = 0.0;
    double variance = 0.0;
};

// A string's first partial, f1 = f0 sqrt (1 + B): what sounds, and what a tuner shows.
struct FirstPartial
{
    bool valid = false;
    double lnFirst = 0.0;  // ln f1, in the partials' unit
    double variance = 0.0; // of ln f1
    double b = 0.0;        // the stiffness fitted; 0 when the string was taken as not stiff
};

// The largest stiffness a first-partial fit takes: far beyond any string's, it only keeps a fit
// on a stray partial finite.
constexpr double maxFittedStiffness = 0.01;

// The first partial of a string from its partials: ln (omega_k / k) = ln f0 + 1/2 ln (1 + B k^2)
// fitted by weighted least squares, f0 and B together, with B >= 0 (B = 0, the weighted mean of
// ln (omega_k / k), with fewer than three partials or where the best B is not positive). The
// variance comes from the fit: the partials' variances through the weighted normal equations, so
// the weights need not be their inverses. Invalid without a positive weight.
FirstPartial fitFirstPartial (const WeightedPartial* partials, std::int32_t count) noexcept;

// The model of one string from its fitted tracks without the excluded one (-1 for none): active
// tracks not above the ceiling with a finite frequency variance, at most 41; the fundamental is
// protected from the outlier steps when the string's fundamental was found directly. Up to three
// outliers (over 5 sigma with a 3-cent floor) are dropped while three points remain.
StringModel fitStringModel (const PartialTrack* tracks,
                            std::int32_t trackCount,
                            std::int32_t string,
                            std::int32_t excludedTrack,
                            bool fundamentalFoundDirectly) noexcept;
} // namespace kestruneamp
