#include "RenderContext.h"

#include "BoxResponses.h"
#include "SeededNoise.h"
#include "TailSpectra.h"
#include "chain/BiquadDesign.h"

#include <algorithm>
#include <cmath>

namespace cabir::synth
{
namespace
{
std::vector<kestruneamp::Biquad> peakSections (const std::vector<Band>& bands, double rate)
{
    std::vector<kestruneamp::Biquad> sections;
    for (const auto& band : bands)
        sections.push_back (designBiquad ("peak", band.freqHz, band.q, band.value, rate));
    return sections;
}

void placeMicrophones (const Cab& cab, RenderContext& context)
{
    const double radius = cab.effectiveRadiusM;
    const Xy first = context.firstDriver;
    context.mic.pos = { first.x + radius * cab.micX, first.y + radius * cab.micY, cab.micDistanceM };

    // The microphone looks at the baffle, tilted toward the first driver's centre.
    const double r = std::hypot (cab.micX, cab.micY);
    const Xy toCentre = r > 1e-6 ? Xy { -cab.micX / r, -cab.micY / r } : Xy { -1.0, 0.0 };
    const double tilt = cab.micTiltDeg * std::numbers::pi / 180.0;
    context.mic.axis = { std::sin (tilt) * toCentre.x, std::sin (tilt) * toCentre.y, -std::cos (tilt) };

    context.refMic.pos = { first.x + radius * cab.recipeMicOffset, first.y, cab.recipeMicDistanceM };
    const double refTilt = cab.recipeMicTiltDeg * std::numbers::pi / 180.0;
    const double side = cab.recipeMicOffset < -1e-6 ? 1.0 : -1.0;
    context.refMic.axis = { side * std::sin (refTilt), 0.0, -std::cos (refTilt) };
}

std::vector<ConePoint> coneGrid (const Cab& cab, Xy centre)
{
    const double radius = cab.effectiveRadiusM;
    std::vector<ConePoint> points;
    points.reserve (RenderContext::pointsPerDriver);
    for (std::int32_t i = 0; i < RenderContext::ringCount; ++i)
    {
        const double a = i / 7.0, b = (i + 1) / 7.0;
        const double rho = (a + b) / 2.0;
        for (std::int32_t j = 0; j < RenderContext::pointsPerRing; ++j)
        {
            const double phi = (j + 0.5 * (i % 2)) * 2.0 * std::numbers::pi / 16.0;
            points.push_back ({ centre.x + rho * radius * std::cos (phi), centre.y + rho * radius * std::sin (phi),
                                -cab.coneDepthFraction * radius * (1.0 - rho), (b * b - a * a) / 16.0, rho, phi });
        }
    }
    return points;
}

double weightOverDistance (const std::vector<ConePoint>& points, const Vec3& to)
{
    double sum = 0.0;
    for (const auto& point : points)
        sum += point.weight / length (Vec3 { point.x, point.y, point.z } - to);
    return sum;
}
} // namespace

const std::vector<ConeMode>& driverModes (const Cab& cab, std::size_t driver)
{
    static const std::vector<ConeMode> none;
    return driver < cab.driverModes.size() ? cab.driverModes[driver] : none;
}

RenderContext prepareRender (const Cab& cab, std::uint32_t n)
{
    RenderContext context;
    context.cab = &cab;
    context.n = n;
    context.firstDriver = cab.driverXy.front();
    const Xy first = context.firstDriver;
    const double radius = cab.effectiveRadiusM;
    const std::size_t drivers = cab.driverXy.size();

    placeMicrophones (cab, context);
    context.imageCount = cab.floorReflection > 0.0 ? 2 : 1;
    context.floorY = -cab.baffleHeightM / 2.0 - cab.floorGapM;

    for (std::size_t d = 0; d < drivers; ++d)
    {
        context.driverGains.push_back (d < cab.driverGains.size() ? cab.driverGains[d] : 1.0);
        context.conePoints.push_back (coneGrid (cab, cab.driverXy[d]));
        const auto& points = context.conePoints.back();

        if (cab.coneDecoupleFloor > 0.0)
        {
            std::vector<double> jitter;
            for (std::uint32_t p = 0; p < points.size(); ++p)
            {
                const std::uint32_t c = lowbias32 (1u + 7919u * static_cast<std::uint32_t> (d) + 104729u * p);
                jitter.push_back (static_cast<double> (c) * (1.0 / 4294967296.0) * cab.coneFloorJitterMs * 0.001);
            }
            context.jitterS.push_back (std::move (jitter));
        }

        std::vector<std::vector<double>> shapes;
        for (const auto& mode : driverModes (cab, d))
        {
            std::vector<double> shape;
            for (const auto& point : points)
            {
                const double around = mode.azimuthalOrder != 0 ? std::cos (mode.azimuthalOrder * point.azimuth + mode.azimuth) + mode.asymmetry : 1.0;
                shape.push_back (std::cos (mode.radialOrder * std::numbers::pi * point.radiusFraction + mode.phase) * around);
            }
            shapes.push_back (std::move (shape));
        }
        context.modeShapes.push_back (std::move (shapes));
    }

    // The time origin: the first arrival from any cone point, unless the render job fixed it.
    double nearest = 1e9;
    for (const auto& points : context.conePoints)
        for (const auto& point : points)
            nearest = std::min (nearest, length (Vec3 { point.x, point.y, point.z } - context.mic.pos));
    context.timeOrigin = cab.firstArrivalS >= 0.0 ? cab.firstArrivalS : nearest / 343.0;

    const double apexDepth = cab.coneDepthFraction * radius;
    context.apexDistance = length (Vec3 { first.x, first.y, -apexDepth } - context.mic.pos);
    context.directWeight = weightOverDistance (context.conePoints.front(), context.mic.pos);
    context.refWeight = weightOverDistance (context.conePoints.front(), context.refMic.pos);
    context.rimPathDiff = std::sqrt ((apexDepth + cab.micDistanceM) * (apexDepth + cab.micDistanceM) + radius * radius) - (apexDepth + cab.micDistanceM);

    context.coilResponse = coilResponse (cab, n);
    context.bodySections = peakSections (cab.bodyEq, cab.sampleRate);
    context.micSections = peakSections (cab.micPresenceEq, cab.sampleRate);
    context.hornSections = peakSections (cab.hornResponseEq, cab.sampleRate);
    context.baffleStepDb = cab.baffleStepDepthDb;
    context.baffleStepHz = 115.0 / cab.baffleWidthM;
    context.baffleRadius = std::sqrt (cab.baffleWidthM * cab.baffleHeightM / std::numbers::pi);

    const double bw = cab.baffleWidthM, bh = cab.baffleHeightM;
    context.edgePoints = { Xy { -bw / 2.0, first.y }, Xy { bw / 2.0, first.y }, Xy { first.x, -bh / 2.0 }, Xy { first.x, bh / 2.0 } };
    context.hornFromRef = Vec3 { cab.hornX, cab.hornY, -cab.hornExtraDepthM } - context.refMic.pos;
    context.hornRefDistance = length (context.hornFromRef);

    if (cab.roomWidthM > 0.0)
    {
        for (const Xy centre : cab.driverXy)
        {
            context.frontImages.push_back (roomImages (cab, context.floorY, { centre.x, centre.y, 0.0 }, 1.0));
            context.rearImages.push_back (roomImages (cab, context.floorY, { centre.x, centre.y, -cab.baffleDepthM }, -1.0));
        }
        context.roomLowSpectrum = roomTailSpectrum (context, cab.roomAbsorption);
        context.roomHighSpectrum = roomTailSpectrum (context, cab.roomAbsorptionHigh);
    }
    if (cab.tailTop.gain > 0.0)
        context.topTailSpectrum = noiseTailSpectrum (context, 0u, cab.tailTop.ms);
    if (cab.boxTail.gain > 0.0)
        context.boxTailSpectrum = noiseTailSpectrum (context, 0x9e3779b9u, cab.boxTail.ms);
    const double closed = cab.halfBackClosedFraction;
    context.boxTailLevel = ! cab.openBack   ? cab.boxTail.gain
                           : ! cab.halfBack ? cab.boxTail.openGain
                                            : closed * cab.boxTail.gain + (1.0 - closed) * cab.boxTail.openGain;

    context.spectrum.assign (n, 0.0);
    return context;
}
} // namespace cabir::synth
