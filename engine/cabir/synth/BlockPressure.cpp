#include "BlockPressure.h"

#include "BinPressure.h"
#include "BoxResponses.h"
#include "FilterShapes.h"
#include "RenderContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace cabir::synth
{
namespace
{
using Complex = std::complex<double>;
constexpr std::size_t rings = RenderContext::ringCount;
constexpr std::size_t perRing = RenderContext::pointsPerRing;
constexpr std::size_t points = RenderContext::pointsPerDriver;

double binOmega (const RenderContext& context)
{
    return 2.0 * std::numbers::pi * context.cab->sampleRate / static_cast<double> (context.n);
}

void addSource (const RenderContext& context, BlockPlan::SourceSet& set, const Vec3& position, double level)
{
    const Cab& cab = *context.cab;
    const Vec3 delta = position - context.mic.pos;
    const double r = length (delta);
    const double c = std::clamp (dot (delta, context.mic.axis) / r, -1.0, 1.0);
    set.amplitude.push_back (level / r);
    set.alpha.push_back (cab.figure8 ? c : 0.5 + 0.5 * c);
    set.beta.push_back ((cab.figure8 ? c : 0.5 * c) / (r + 0.02));
    const double loss = -0.25 * cab.offAxisDb * offAxisWeight (c) / 20.0;
    set.offAxisExponent.push_back (loss * std::numbers::ln10);
    set.offAxisFull.push_back (std::pow (10.0, loss));
    const double delay = r / 343.0 - context.timeOrigin;
    const double step = binOmega (context);
    set.delay.push_back (delay);
    set.stepRe.push_back (std::cos (-step * delay));
    set.stepIm.push_back (std::sin (-step * delay));
}

BlockPlan::SourceSet roomImageSet (const RenderContext& context, const std::vector<ImageSource>& images)
{
    BlockPlan::SourceSet set;
    for (const auto& image : images)
    {
        const Vec3 position { image.x, image.y, image.z };
        const Vec3 delta = position - context.mic.pos;
        const double r = length (delta);
        const double u = -delta.z * image.facing / r;
        addSource (context, set, position, std::pow (context.cab->floorReflection, image.floorCount));
        set.spread.push_back (u >= 0.0 ? std::sqrt (1.0 - u * u) : -1.0);
        set.wallCount.push_back (image.wallCount);
    }
    return set;
}

// Every path phasor of a run of bins at its current bin.
struct Phasors
{
    std::vector<double> re, im;

    void seed (const std::vector<double>& delay, double omega)
    {
        re.resize (delay.size());
        im.resize (delay.size());
        for (std::size_t p = 0; p < delay.size(); ++p)
        {
            re[p] = std::cos (-omega * delay[p]);
            im[p] = std::sin (-omega * delay[p]);
        }
    }

    void advance (const BlockPlan::SourceSet& set)
    {
        for (std::size_t p = 0; p < re.size(); ++p)
        {
            const double r = re[p] * set.stepRe[p] - im[p] * set.stepIm[p];
            im[p] = re[p] * set.stepIm[p] + im[p] * set.stepRe[p];
            re[p] = r;
        }
    }
};

// What a bin's sources share: the proximity term and the share of the off-axis loss.
struct Hearing
{
    double proximityRe, proximityIm, share;
};

// Adds every source's sound at the microphone, amplitude times heard times path, to re and im.
void addHeard (const BlockPlan::SourceSet& set, const Phasors& path, const Hearing& hearing, double* scale, double* re, double* im)
{
    const std::size_t count = set.amplitude.size();
    if (hearing.share <= 0.0)
        std::copy (set.amplitude.begin(), set.amplitude.end(), scale);
    else if (hearing.share >= 1.0)
        for (std::size_t q = 0; q < count; ++q)
            scale[q] = set.amplitude[q] * set.offAxisFull[q];
    else
        for (std::size_t q = 0; q < count; ++q)
            scale[q] = set.amplitude[q] * std::exp (set.offAxisExponent[q] * hearing.share);
    for (std::size_t q = 0; q < count; ++q)
    {
        const double hRe = (set.alpha[q] + set.beta[q] * hearing.proximityRe) * scale[q];
        const double hIm = set.beta[q] * hearing.proximityIm * scale[q];
        re[q] += hRe * path.re[q] - hIm * path.im[q];
        im[q] += hRe * path.im[q] + hIm * path.re[q];
    }
}

// imageSum over prepared images.
Complex roomImageSum (const BlockPlan::SourceSet& set, const Phasors& path, const Hearing& hearing, double ka, double behind,
                      const std::array<double, 3>& wallReflection, double* scale, double* re, double* im)
{
    const std::size_t count = set.amplitude.size();
    std::fill (re, re + count, 0.0);
    std::fill (im, im + count, 0.0);
    addHeard (set, path, hearing, scale, re, im);
    Complex sum = 0.0;
    for (std::size_t q = 0; q < count; ++q)
    {
        const double v = set.spread[q] >= 0.0 ? pistonDirectivity (ka * set.spread[q]) : behind;
        sum += Complex (re[q], im[q]) * (v * wallReflection[static_cast<std::size_t> (std::min (set.wallCount[q], 2))]);
    }
    return sum;
}
} // namespace

BlockPlan::BlockPlan (const RenderContext& context)
{
    const Cab& cab = *context.cab;
    const double step = binOmega (context);
    drivers = context.conePoints.size();
    images = static_cast<std::size_t> (context.imageCount);

    for (std::size_t r = 0; r < rings; ++r)
    {
        const auto& point = context.conePoints.front()[r * perRing];
        double weight = 0.0;
        for (std::size_t j = 0; j < perRing; ++j)
            weight += context.conePoints.front()[r * perRing + j].weight;
        ringWeight.push_back (weight);
        ringRadius.push_back (point.radiusFraction);
        ringDepth.push_back (point.z);
    }

    for (std::size_t l = 0; l < drivers; ++l)
        for (std::size_t i = 0; i < images; ++i)
        {
            SourceSet set;
            const double level = i == 0 ? 1.0 : cab.floorReflection;
            for (const auto& point : context.conePoints[l])
                addSource (context, set, { point.x, i == 0 ? point.y : 2.0 * context.floorY - point.y, point.z }, level * point.weight);
            sets.push_back (std::move (set));
        }
    if (cab.roomWidthM > 0.0)
    {
        for (std::size_t l = 0; l < drivers; ++l)
            sets.push_back (roomImageSet (context, context.frontImages[l]));
        for (std::size_t l = 0; l < drivers; ++l)
            sets.push_back (roomImageSet (context, context.rearImages[l]));
    }

    for (std::size_t l = 0; l < drivers; ++l)
    {
        SourceSet jitter;
        if (cab.coneDecoupleFloor > 0.0)
            for (const double delay : context.jitterS[l])
            {
                jitter.delay.push_back (delay);
                jitter.stepRe.push_back (std::cos (-step * delay));
                jitter.stepIm.push_back (std::sin (-step * delay));
            }
        jitters.push_back (std::move (jitter));

        const auto& modeShapes = context.modeShapes[l];
        const std::size_t modes = modeShapes.size();
        std::vector<double> pointMajor (points * modes);
        std::vector<double> ringSums (modes * rings, 0.0);
        for (std::size_t m = 0; m < modes; ++m)
            for (std::size_t p = 0; p < points; ++p)
            {
                pointMajor[p * modes + m] = modeShapes[m][p];
                ringSums[m * rings + p / perRing] += modeShapes[m][p] * context.conePoints[l][p].weight;
            }
        shapes.push_back (std::move (pointMajor));
        ringShapeWeights.push_back (std::move (ringSums));
    }
}

void blockPressure (RenderContext& context, const BlockPlan& plan, std::uint32_t begin, std::uint32_t end)
{
    const Cab& cab = *context.cab;
    const std::size_t drivers = plan.drivers;
    const std::size_t images = plan.images;
    const double omegaStep = binOmega (context);
    const bool floor = cab.coneDecoupleFloor > 0.0;
    const bool room = cab.roomWidthM > 0.0;

    std::vector<Phasors> paths (plan.sets.size()), jitters (drivers);
    std::vector<double> gRe (points), gIm (points), scale (points), imageRe (points), imageIm (points);
    std::vector<double> accRe, accIm;
    std::vector<Complex> breakup, rearSums (drivers);

    for (std::uint32_t k = begin; k < end; ++k)
    {
        // A task that begins inside a block turns the phasors to its first bin exactly as a task
        // that runs the whole block, so the split among tasks never shows in the result.
        if (k == begin || k % BlockPlan::blockBins == 0)
        {
            const std::uint32_t blockStart = k - k % BlockPlan::blockBins;
            for (std::size_t s = 0; s < plan.sets.size(); ++s)
            {
                paths[s].seed (plan.sets[s].delay, omegaStep * blockStart);
                for (std::uint32_t b = blockStart; b < k; ++b)
                    paths[s].advance (plan.sets[s]);
            }
            if (floor)
                for (std::size_t l = 0; l < drivers; ++l)
                {
                    jitters[l].seed (plan.jitters[l].delay, omegaStep * blockStart);
                    for (std::uint32_t b = blockStart; b < k; ++b)
                        jitters[l].advance (plan.jitters[l]);
                }
        }

        const double f = context.binFrequency (k);
        const double wavenumber = 2.0 * std::numbers::pi * f / 343.0;
        const BoxResponses box = boxResponses (context, f);
        const Complex coil = context.coilResponse[k];

        Complex proximity = (0.55 * cab.proximityStrength) * reciprocal (0.0, wavenumber);
        if (cab.proximityCornerHz > 0.0)
        {
            const Complex u (0.0, f / cab.proximityCornerHz);
            proximity *= u / (1.0 + u);
        }
        const Hearing hearing { proximity.real(), proximity.imag(), cab.figure8 ? 0.0 : offAxisShare (cab, f) };

        // The cone's rings: how far each still follows the piston, and the floor's share.
        std::array<double, rings> follow {}, floorShare {};
        double sumWeight = 0.0, sumCoherent = 0.0;
        const double floorLowPass = f / cab.coneFloorLowpassHz;
        for (std::size_t r = 0; r < rings; ++r)
        {
            const double g = plan.ringRadius[r] * f / cab.coneDecoupleHz;
            follow[r] = 1.0 / (1.0 + g * g);
            floorShare[r] = g * g / (1.0 + g * g) * cab.coneDecoupleFloor / (1.0 + floorLowPass * floorLowPass);
            sumWeight += plan.ringWeight[r];
            sumCoherent += plan.ringWeight[r] * follow[r];
        }
        const double fixed = cab.coneFixedMassFraction;
        const Complex mass = fixed > 0.0 ? box.coneEnvelope / ((1.0 - fixed) * sumCoherent / sumWeight + fixed)
                                         : box.coneEnvelope * sumWeight / sumCoherent;
        const double ka = std::sqrt (sumCoherent / sumWeight) * cab.effectiveRadiusM * wavenumber;

        // The room's share of a bin: wall reflections and the directivity behind the box.
        std::array<Complex, rings> depthPhase {};
        std::array<double, 3> wallReflection { 1.0, 1.0, 1.0 };
        double behind = 0.0;
        if (room)
        {
            for (std::size_t r = 0; r < rings; ++r)
                depthPhase[r] = std::polar (1.0, wavenumber * plan.ringDepth[r]);
            const double alpha = cab.roomAbsorption + (cab.roomAbsorptionHigh - cab.roomAbsorption) * std::clamp (0.5 * std::log2 (f / 1000.0), 0.0, 1.0);
            const double beta = alpha >= 0.0 ? std::sqrt (1.0 - std::min (alpha, 0.99)) : 1.0;
            wallReflection = { 1.0, beta, beta * beta };
            behind = pistonDirectivity (ka) / std::sqrt ((wavenumber * context.baffleRadius) * (wavenumber * context.baffleRadius) + 1.0);
        }

        Complex p = 0.0, roomSources = 0.0;
        for (std::size_t l = 0; l < drivers; ++l)
        {
            // Every point's radiation with its weight, w_p F_p.
            std::fill (gRe.begin(), gRe.end(), 0.0);
            std::fill (gIm.begin(), gIm.end(), 0.0);
            for (std::size_t i = 0; i < images; ++i)
                addHeard (plan.sets[plan.coneSet (l, i)], paths[plan.coneSet (l, i)], hearing, scale.data(), gRe.data(), gIm.data());

            // The piston's rings, the floor's scattered share and the breakup modes.
            Complex direct = 0.0, roomSource = 0.0;
            for (std::size_t r = 0; r < rings; ++r)
            {
                double ringRe = 0.0, ringIm = 0.0;
                for (std::size_t q = r * perRing; q < (r + 1) * perRing; ++q)
                {
                    ringRe += gRe[q];
                    ringIm += gIm[q];
                }
                direct += follow[r] * Complex (ringRe, ringIm);
                if (room)
                    roomSource += follow[r] * plan.ringWeight[r] * depthPhase[r];
            }
            if (floor)
            {
                const auto& jitter = jitters[l];
                const auto& cone = context.conePoints[l];
                for (std::size_t r = 0; r < rings; ++r)
                {
                    Complex scattered = 0.0, scatteredWeight = 0.0;
                    for (std::size_t q = r * perRing; q < (r + 1) * perRing; ++q)
                    {
                        const Complex j (jitter.re[q], jitter.im[q]);
                        scattered += j * Complex (gRe[q], gIm[q]);
                        scatteredWeight += j * cone[q].weight;
                    }
                    direct += floorShare[r] * scattered;
                    if (room)
                        roomSource += floorShare[r] * scatteredWeight * depthPhase[r];
                }
            }

            const auto& modes = driverModes (cab, l);
            const std::size_t modeCount = modes.size();
            if (modeCount > 0)
            {
                breakup.resize (modeCount);
                for (std::size_t m = 0; m < modeCount; ++m)
                    breakup[m] = modes[m].residue * bandPass (f, modes[m].freqHz, modes[m].q);
                accRe.assign (modeCount, 0.0);
                accIm.assign (modeCount, 0.0);
                const double* shape = plan.shapes[l].data();
                for (std::size_t q = 0; q < points; ++q)
                {
                    const double re = gRe[q], im = gIm[q];
                    const double* row = shape + q * modeCount;
                    for (std::size_t m = 0; m < modeCount; ++m)
                    {
                        accRe[m] += row[m] * re;
                        accIm[m] += row[m] * im;
                    }
                }
                const auto& ringShapes = plan.ringShapeWeights[l];
                for (std::size_t m = 0; m < modeCount; ++m)
                {
                    direct += breakup[m] * Complex (accRe[m], accIm[m]);
                    if (room)
                    {
                        Complex onDepth = 0.0;
                        for (std::size_t r = 0; r < rings; ++r)
                            onDepth += ringShapes[m * rings + r] * depthPhase[r];
                        roomSource += breakup[m] * onDepth;
                    }
                }
            }
            direct *= mass;
            roomSource *= mass;

            if (cab.capTop.gain > 0.0)
                direct += capTerms (context, l, f, box.capTop);

            const double gain = context.driverGains[l];
            p += gain * direct * box.alignment * (box.body * box.baffleStep) * coil;
            if (room)
            {
                const Complex source = gain * roomSource * box.alignment * (box.body * box.baffleStep) * coil;
                p += source * roomImageSum (plan.sets[plan.frontSet (l)], paths[plan.frontSet (l)], hearing, ka, behind, wallReflection, scale.data(), imageRe.data(), imageIm.data());
                roomSources += source;
                if (cab.openBack)
                    rearSums[l] = roomImageSum (plan.sets[plan.rearSet (l)], paths[plan.rearSet (l)], hearing, ka, behind, wallReflection,
                                                scale.data(), imageRe.data(), imageIm.data());
            }
        }

        context.spectrum[k] = finishPressure (context, k, f, ka, box, coil, roomSources, p, room ? rearSums.data() : nullptr);

        for (std::size_t s = 0; s < plan.sets.size(); ++s)
            paths[s].advance (plan.sets[s]);
        if (floor)
            for (std::size_t l = 0; l < drivers; ++l)
                jitters[l].advance (plan.jitters[l]);
    }
}
} // namespace cabir::synth
