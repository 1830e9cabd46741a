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
