#include "BinPressure.h"

#include "BoxResponses.h"
#include "FilterShapes.h"
#include "MicrophoneFilters.h"
#include "RenderContext.h"
#include "SecondaryRadiators.h"
#include "TailSpectra.h"

#include <cmath>
#include <numbers>

namespace cabir::synth
{
namespace
{
using Complex = std::complex<double>;
} // namespace

Complex capTerms (const RenderContext& context, std::size_t driver, double f, Complex capTop)
{
    const Cab& cab = *context.cab;
    const Xy centre = cab.driverXy[driver];
    Complex sum = 0.0;
    for (std::int32_t i = 0; i < context.imageCount; ++i)
    {
        const Vec3 apex { centre.x, i == 0 ? centre.y : 2.0 * context.floorY - centre.y, -cab.coneDepthFraction * cab.effectiveRadiusM };
        const Vec3 delta = apex - context.mic.pos;
        const double r = length (delta);
        const double a = i == 0 ? 1.0 : cab.floorReflection;
        sum += a * capTop * heard (cab, context.mic, delta, f) / r * context.pathFactor (r, f);
    }
    return sum;
}

Complex finishPressure (const RenderContext& context, std::uint32_t k, double f, double ka, const BoxResponses& box, Complex coil,
                        Complex roomSources, Complex p, const Complex* rearImageSums)
{
    p *= context.apexDistance;
    addPortTerms (context, f, box, coil, p);
    const double rearEnergy = addOpenBackTerms (context, f, ka, box, coil, rearImageSums, p);
    addHornTerms (context, f, p);
    addEdgeTerms (context, f, box, coil, p);
    addTailTerms (context, k, f, ka, std::sqrt (std::norm (roomSources) + rearEnergy), p);
    return p * microphoneFilters (context, f);
}

Complex binPressure (RenderContext& context, std::uint32_t k)
{
    const Cab& cab = *context.cab;
    const double f = context.binFrequency (k);
    const double omega = 2.0 * std::numbers::pi * f;
    const double wavenumber = omega / 343.0;
    const double radius = cab.effectiveRadiusM;
    const bool room = cab.roomWidthM > 0.0;

    const BoxResponses box = boxResponses (context, f);
    const Complex coil = context.coilResponse[k];

    Complex p = 0.0;
    Complex roomSources = 0.0;
    double ka = 0.0;
    for (std::size_t l = 0; l < context.conePoints.size(); ++l)
    {
        const auto& points = context.conePoints[l];
        const auto& modes = driverModes (cab, l);
        std::vector<Complex> breakup;
        for (const auto& mode : modes)
            breakup.push_back (mode.residue * bandPass (f, mode.freqHz, mode.q));

        // The outer cone lets go above coneDecoupleHz; the mass factor keeps the cone's output.
        double sumWeight = 0.0, sumCoherent = 0.0;
        for (const auto& point : points)
        {
            const double g = point.radiusFraction * f / cab.coneDecoupleHz;
            sumWeight += point.weight;
            sumCoherent += point.weight / (1.0 + g * g);
        }
        const double fixed = cab.coneFixedMassFraction;
        const Complex mass = fixed > 0.0 ? box.coneEnvelope / ((1.0 - fixed) * sumCoherent / sumWeight + fixed)
                                         : box.coneEnvelope * sumWeight / sumCoherent;
        ka = std::sqrt (sumCoherent / sumWeight) * radius * wavenumber;

        Complex direct = 0.0, roomSource = 0.0;
        for (std::size_t pi = 0; pi < points.size(); ++pi)
        {
            const auto& point = points[pi];
            const double g = point.radiusFraction * f / cab.coneDecoupleHz;
            Complex v = 1.0 / (1.0 + g * g);
            if (cab.coneDecoupleFloor > 0.0)
            {
                const double lowPass = f / cab.coneFloorLowpassHz;
                v += g * g / (1.0 + g * g) * cab.coneDecoupleFloor / (1.0 + lowPass * lowPass) * std::polar (1.0, -omega * context.jitterS[l][pi]);
            }
            for (std::size_t m = 0; m < breakup.size(); ++m)
                v += context.modeShapes[l][m][pi] * breakup[m];
            v *= mass;

            Complex radiated = 0.0;
            for (std::int32_t i = 0; i < context.imageCount; ++i)
            {
                const Vec3 q { point.x, i == 0 ? point.y : 2.0 * context.floorY - point.y, point.z };
                const Vec3 delta = q - context.mic.pos;
                const double r = length (delta);
                const double a = i == 0 ? 1.0 : cab.floorReflection;
                radiated += a * heard (cab, context.mic, delta, f) / r * context.pathFactor (r, f);
            }
            direct += v * point.weight * radiated;
            if (room)
                roomSource += v * point.weight * std::polar (1.0, wavenumber * point.z);
        }

        if (cab.capTop.gain > 0.0)
            direct += capTerms (context, l, f, box.capTop);

        const double gain = context.driverGains[l];
        p += gain * direct * box.alignment * (box.body * box.baffleStep) * coil;
        if (room)
        {
            const Complex source = gain * roomSource * box.alignment * (box.body * box.baffleStep) * coil;
            p += source * imageSum (context, context.frontImages[l], ka, f);
            roomSources += source;
        }
    }

    p = finishPressure (context, k, f, ka, box, coil, roomSources, p, nullptr);
    context.spectrum[k] = p;
    return p;
}
} // namespace cabir::synth
