#include "StringModel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestruneamp
{
namespace
{
// (3 cents)^2 in natural-log units: the floor of a partial's distance from the model.
constexpr double threeCentsSquared = 3.002831336988759e-6;
// A tiny variance every partial's log frequency carries on top of its fit.
constexpr double varianceFloor = 8.341198158302109e-12;

double weightedMeanOfF0 (const ModelPoint* points, std::int32_t count, double b, double weightSum) noexcept
{
    double sum = 0.0;
    for (std::int32_t i = 0; i < count; ++i)
        sum += (points[i].y - 0.5 * std::log1p (b * points[i].x)) / points[i].v;
    return sum / weightSum;
}
} // namespace

double StringModel::predictedLog (std::int32_t k) const noexcept
{
    const double k2 = static_cast<double> (k) * k;
    return lnF0 + std::log (static_cast<double> (k)) + 0.5 * std::log1p (b * k2);
}

double StringModel::predictedVariance (std::int32_t k) const noexcept
{
    const double k2 = static_cast<double> (k) * k;
    const double c = 0.5 * k2 / (1.0 + b * k2);
    return c * c * varB + 2.0 * c * covariance + varLnF0;
}

StringModel solveStringModel (const ModelPoint* points, std::int32_t count) noexcept
{
    StringModel model;
    double weightSum = 0.0;
    for (std::int32_t i = 0; i < count; ++i)
        weightSum += 1.0 / points[i].v;
    if (! (weightSum > 0.0))
        return model;

    double b = stringPriorB;
    double lnF0 = weightedMeanOfF0 (points, count, b, weightSum);
    for (int iteration = 0; iteration < 4; ++iteration)
    {
        double m01 = 0.0, m11 = stringPriorPrecision, g0 = 0.0, g1 = (stringPriorB - b) * stringPriorPrecision;
        for (std::int32_t i = 0; i < count; ++i)
        {
            const double w = 1.0 / points[i].v;
            const double o = points[i].y - lnF0 - 0.5 * std::log1p (b * points[i].x);
            const double r = 0.5 * points[i].x / (b * points[i].x + 1.0);
            m01 += r * w;
            m11 += r * r * w;
            g0 += o * w;
            g1 += o * r * w;
        }
        const double determinant = weightSum * m11 - m01 * m01;
        if (! (determinant > 0.0))
            return {};
        const double stepF0 = (m11 * g0 - m01 * g1) / determinant;
        const double stepB = (weightSum * g1 - m01 * g0) / determinant;
        const double nextB = b + stepB;
        if (nextB < 0.0 || nextB > stringMaxB)
        {
            b = nextB < 0.0 ? 0.0 : stringMaxB;
            lnF0 = weightedMeanOfF0 (points, count, b, weightSum);
            model.varLnF0 = 1.0 / weightSum;
            model.covariance = 0.0;
            model.varB = 0.0;
        }
        else
        {
            b = nextB;
            lnF0 += stepF0;
            model.varLnF0 = m11 / determinant;
            model.covariance = -m01 / determinant;
            model.varB = weightSum / determinant;
        }
    }
    model.valid = true;
    model.lnF0 = lnF0;
    model.b = b;
    return model;
}

FirstPartial fitFirstPartial (const WeightedPartial* partials, std::int32_t count) noexcept
{
    FirstPartial fit;
    double weightSum = 0.0, meanY = 0.0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        weightSum += partials[i].weight;
        meanY += partials[i].weight * partials[i].y;
    }
    if (! (weightSum > 0.0) || ! std::isfinite (meanY))
        return fit;
    meanY /= weightSum;

    // A string without stiffness: the weighted mean of ln (omega_k / k).
    double lnF0 = meanY, b = 0.0;
    if (count >= 3)
    {
        // Gauss-Newton on (ln f0, B) from B = 0, whose first step is the fit linear in B; the model
        // is nearly linear in B, so a few steps settle it. Where the best B is not positive the
        // string is taken as not stiff.
        double a = meanY, stiffness = 0.0;
        bool solved = true;
        for (int iteration = 0; iteration < 6 && solved; ++iteration)
        {
            double m01 = 0.0, m11 = 0.0, g0 = 0.0, g1 = 0.0;
            for (std::int32_t i = 0; i < count; ++i)
            {
                const double x = static_cast<double> (partials[i].k) * partials[i].k;
                const double w = partials[i].weight;
                const double r = 0.5 * x / (1.0 + stiffness * x);
                const double o = partials[i].y - a - 0.5 * std::log1p (stiffness * x);
                m01 += w * r;
                m11 += w * r * r;
                g0 += w * o;
                g1 += w * o * r;
            }
            const double determinant = weightSum * m11 - m01 * m01;
            solved = determinant > 1.0e-300 * weightSum * m11;
            if (! solved)
                break;
            a += (m11 * g0 - m01 * g1) / determinant;
            stiffness = std::min (stiffness + (weightSum * g1 - m01 * g0) / determinant, maxFittedStiffness);
            solved = stiffness > 0.0;
        }
        if (solved && std::isfinite (a))
        {
            lnF0 = a;
            b = stiffness;
        }
    }

    // The variance of ln f1 from the fit: the weights need not be the inverse variances, so the
    // spread of the estimate is the sandwich of the weighted normal equations around the
    // partials' own variances.
    if (b > 0.0)
    {
        double m00 = 0.0, m01 = 0.0, m11 = 0.0, v00 = 0.0, v01 = 0.0, v11 = 0.0;
        for (std::int32_t i = 0; i < count; ++i)
        {
            const double x = static_cast<double> (partials[i].k) * partials[i].k;
            const double w = partials[i].weight;
            const double r = 0.5 * x / (1.0 + b * x);
            const double ww = w * w * partials[i].variance;
            m00 += w;
            m01 += w * r;
            m11 += w * r * r;
            v00 += ww;
            v01 += ww * r;
            v11 += ww * r * r;
        }
        const double determinant = m00 * m11 - m01 * m01;
        // The gradient of ln f1 = ln f0 + 1/2 ln (1 + B), taken through the inverse normal matrix.
        const double g0 = 1.0, g1 = 0.5 / (1.0 + b);
        const double h0 = (m11 * g0 - m01 * g1) / determinant;
        const double h1 = (m00 * g1 - m01 * g0) / determinant;
        fit.variance = h0 * h0 * v00 + 2.0 * h0 * h1 * v01 + h1 * h1 * v11;
    }
    else
    {
        double spread = 0.0;
        for (std::int32_t i = 0; i < count; ++i)
            spread += partials[i].weight * partials[i].weight * partials[i].variance;
        fit.variance = spread / (weightSum * weightSum);
    }
    fit.valid = std::isfinite (lnF0) && std::isfinite (fit.variance);
    fit.b = b;
    fit.lnFirst = lnF0 + 0.5 * std::log1p (b);
    return fit;
}

StringModel fitStringModel (const PartialTrack* tracks,
                            std::int32_t trackCount,
                            std::int32_t string,
                            std::int32_t excludedTrack,
                            bool fundamentalFoundDirectly) noexcept
{
    std::array<ModelPoint, 41> points {};
    std::int32_t count = 0;
    for (std::int32_t t = 0; t < trackCount && count < 41; ++t)
    {
        const PartialTrack& track = tracks[t];
        if (t == excludedTrack || track.string != string || ! track.active || track.aboveCeiling
            || ! std::isfinite (track.omegaVariance) || ! (track.omega > 0.0))
            continue;
        const double k = track.harmonic;
        points[static_cast<std::size_t> (count++)] = { k * k,
                                                       std::log (track.omega / k),
                                                       track.omegaVariance / (track.omega * track.omega) + varianceFloor,
                                                       track.harmonic == 1 && fundamentalFoundDirectly };
    }

    StringModel model = solveStringModel (points.data(), count);
    for (int outlierStep = 0; outlierStep < 3 && model.valid && count >= 3; ++outlierStep)
    {
        std::int32_t worst = -1;
        double worstResidual = 5.0;
        for (std::int32_t i = 0; i < count; ++i)
        {
            const ModelPoint& p = points[static_cast<std::size_t> (i)];
            if (p.protectedPoint)
                continue;
            const double r = std::abs (p.y - model.lnF0 - 0.5 * std::log1p (model.b * p.x))
                             / std::sqrt (p.v + threeCentsSquared);
            if (r > worstResidual)
            {
                worstResidual = r;
                worst = i;
            }
        }
        if (worst < 0)
            break;
        points[static_cast<std::size_t> (worst)] = points[static_cast<std::size_t> (--count)];
        model = solveStringModel (points.data(), count);
    }
    return model;
}
} // namespace kestruneamp
