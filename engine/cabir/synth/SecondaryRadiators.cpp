#include "SecondaryRadiators.h"

#include "BoxResponses.h"
#include "FilterShapes.h"
#include "RenderContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cabir::synth
{
namespace
{
using Complex = std::complex<double>;

// The source itself and, with a floor, its image under the floor.
Vec3 imageOf (const RenderContext& context, const Vec3& q, std::int32_t i)
{
    return i == 0 ? q : Vec3 { q.x, 2.0 * context.floorY - q.y, q.z };
}

double imageWeight (const RenderContext& context, std::int32_t i)
{
    return i == 0 ? 1.0 : context.cab->floorReflection;
}

// The box's shadow on a rear source at distance ll, never below 0.2.
double shadow (const RenderContext& context, double rsh, double ll)
{
    const double bd = context.cab->baffleDepthM;
    return std::clamp (1.0 - rsh * ll / (bd * bd), 0.2, 1.0);
}
} // namespace

void addPortTerms (const RenderContext& context, double f, const BoxResponses& box, Complex coil, Complex& p)
{
    const Cab& cab = *context.cab;
    if (! cab.ported)
        return;
    const double radius = cab.effectiveRadiusM;
    const double d0 = context.apexDistance;
    const Vec3 mouth { cab.portX, cab.portY, 0.0 };
    const Complex leak = lowPass2 (f, cab.portLeakLowpassHz, 0.707);
    for (std::int32_t i = 0; i < context.imageCount; ++i)
    {
        const Vec3 delta = imageOf (context, mouth, i) - context.mic.pos;
        const double r = length (delta);
        const Complex h = heard (cab, context.mic, delta, f);
        const double a = imageWeight (context, i);
        if (cab.coneFixedMassFraction > 0.0)
        {
            // The volume of all cones of the port's chambers as a point source, levelled against
            // the cone's own near field; a rear port's sound goes round the box.
            const double around = cab.portRear ? cab.baffleWidthM / 2.0 + cab.baffleDepthM : 0.0;
            const double level = cab.portRear ? 0.35 : 1.0;
            const double rr = r + around;
            p += a * box.port * coil * level * cab.chamberDrivers * cab.chamberCount * std::numbers::pi * radius * radius
                 / (2.0 * std::numbers::pi * rr * context.rimPathDiff) * context.directWeight * d0 * leak * h * context.pathFactor (rr, f);
        }
        else
            p += a * box.port * cab.chamberDrivers * cab.portAreaCm2 / (std::numbers::pi * radius * radius * 10000.0) * leak * h * (d0 / r)
                 * context.pathFactor (r, f);
    }
}

double addOpenBackTerms (const RenderContext& context, double f, double ka, const BoxResponses& box, Complex coil, const Complex* rearImageSums,
                         Complex& p)
{
    const Cab& cab = *context.cab;
    if (! cab.openBack)
        return 0.0;
    const double bw = cab.baffleWidthM, bh = cab.baffleHeightM, bd = cab.baffleDepthM;
    const double d0 = context.apexDistance;

    // The back opening's low-pass; a half back and the box form a resonator.
    Complex lb;
    if (cab.halfBack)
    {
        const double ao = bw * bh * (1.0 - cab.halfBackClosedFraction);
        const double neck = 1.7 * std::sqrt (ao / std::numbers::pi) + 0.015;
        const double fh = 54.5901454805201 * std::sqrt (ao / (neck * bd * bw * bh));
        lb = lowPass2 (f, fh, cab.halfBackQ);
    }
    else
        lb = lowPass1 (f, cab.openBackLowpassHz);

    const double ar = std::max (0.005, cab.micDistanceM);
    const double rsh = (2.0 / std::numbers::pi) * (context.baffleRadius - ar * std::atan (context.baffleRadius / ar));
    const double step = f / context.baffleStepHz;
    const double aq = 1.0 / (step * step + 1.0);
    const double ap = 0.5 * aq + 0.5;

    for (std::size_t j = 0; j < cab.driverXy.size(); ++j)
    {
        const Xy centre = cab.driverXy[j];
        const double gain = context.driverGains[j];
        for (std::int32_t i = 0; i < context.imageCount; ++i)
        {
            const Vec3 q = imageOf (context, { centre.x, centre.y, -bd }, i);
            const Vec3 delta = q - context.mic.pos;
            const double ll = length (delta);
            const double s = shadow (context, rsh, ll);
            const Complex source = imageWeight (context, i) * box.alignment * box.backTransfer * coil * gain;
            const double level = cab.openBackFullBelowStep ? ((1.0 - s) * aq + s) * ap : 0.5 * s;
            // The back wave is opposite in sign to the front.
            p -= (d0 / ll) * level * source * lb * heard (cab, context.mic, delta, f) * context.pathFactor (ll, f);

            if (cab.backWallM > 0.0)
            {
                const Vec3 wall { centre.x, q.y, -bd - 2.0 * cab.backWallM };
                const Vec3 toWall = wall - context.mic.pos;
                const double mf = length (toWall);
                const double sw = shadow (context, rsh, mf);
                const double levelWall = ((1.0 - sw) * aq + sw) * ap;
                p -= (d0 / mf) * levelWall * imageWeight (context, i) * cab.backWallReflection * box.alignment * box.backTransfer * coil * gain
                     * lb * heard (cab, context.mic, toWall, f) * context.pathFactor (mf, f);
            }
        }
    }

    double rearEnergy = 0.0;
    if (cab.roomWidthM > 0.0)
        for (std::size_t j = 0; j < cab.driverXy.size(); ++j)
        {
            const Complex rear = context.driverGains[j] * box.alignment * box.backTransfer * coil * lb * (cab.openBackFullBelowStep ? ap : 0.5);
            p -= d0 * rear * (rearImageSums != nullptr ? rearImageSums[j] : imageSum (context, context.rearImages[j], ka, f));
            rearEnergy += std::norm (rear);
        }
    return rearEnergy;
}

void addHornTerms (const RenderContext& context, double f, Complex& p)
{
    const Cab& cab = *context.cab;
    if (! cab.hornPresent)
        return;
    Complex hh = std::pow (10.0, cab.hornLevelDb / 20.0) * highPass2 (f, cab.hornCrossoverHz, cab.hornFilterQ) * lowPass2 (f, cab.hornLowpassHz, 0.707);
    for (const auto& section : context.hornSections)
        hh *= section.response (f, cab.sampleRate);

    const double d0 = context.apexDistance;
    const Vec3 mouth { cab.hornX, cab.hornY, -cab.hornExtraDepthM };
    for (std::int32_t i = 0; i < context.imageCount; ++i)
    {
        const Vec3 delta = imageOf (context, mouth, i) - context.mic.pos;
        const double r = length (delta);
        const Complex h = heard (cab, context.mic, delta, f);
        const double a = imageWeight (context, i);
        if (cab.hornLevelGiven)
        {
            // The horn stands hornLevelDb against the cone at the recipe's microphone place; a
            // moved microphone changes only the ratio of pattern and distance, in magnitude.
            const Complex href = heard (cab, context.refMic, context.hornFromRef, f);
            p += a * hh * context.refWeight * d0 * (std::abs (h) / r) / (std::abs (href) / context.hornRefDistance) * context.pathFactor (r, f);
        }
        else
            p += a * hh * h * (d0 / r) * context.pathFactor (r, f);
    }
}

void addEdgeTerms (const RenderContext& context, double f, const BoxResponses& box, Complex coil, Complex& p)
{
    const Cab& cab = *context.cab;
    const double gd = std::pow (10.0, cab.diffractionDb / 20.0);
    const Complex lowPass = lowPass2 (f, cab.diffractionLowpassHz, 0.707);
    const Xy first = context.firstDriver;
    for (const Xy edge : context.edgePoints)
    {
        const double along = std::hypot (edge.x - first.x, edge.y - first.y);
        const Vec3 delta = Vec3 { edge.x, edge.y, 0.0 } - context.mic.pos;
        const double rm = length (delta);
        p -= (gd / 4.0) * box.alignment * box.coneEnvelope * coil * lowPass * heard (cab, context.mic, delta, f) * context.pathFactor (along + rm, f);
    }
}
} // namespace cabir::synth
