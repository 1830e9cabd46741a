#include "TailSpectra.h"

#include "BesselJ1.h"
#include "Cab.h"
#include "ComplexFft.h"
#include "FilterShapes.h"
#include "RenderContext.h"
#include "SeededNoise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cabir::synth
{
std::vector<std::complex<double>> roomTailSpectrum (const RenderContext& context, double absorption)
{
    const Cab& cab = *context.cab;
    const double w = cab.roomWidthM, l = cab.roomLengthM, h = cab.roomHeightM;
    const double volume = w * l * h;
    const double surface = 2.0 * (w * l + w * h + l * h);
    const double tStart = 0.5 * std::min ({ w, l, h }) / 343.0;
    const double tFull = 2.0 * std::max ({ w, l, h }) / 343.0;
    const double rd = context.apexDistance;
    const auto lt = static_cast<std::int64_t> (std::lround (cab.lengthMs * cab.sampleRate / 1000.0));

    // The microphone's place in steps of 25 cm.
    XorshiftNoise noise { hashWords ({ seedWord (std::round (4.0 * context.mic.pos.x)), seedWord (std::round (4.0 * context.mic.pos.y)),
                                       seedWord (std::round (4.0 * context.mic.pos.z)), seedWord (w), seedWord (l), seedWord (h) }) };

    const double a = std::clamp (absorption, 0.01, 0.99);
    const double t60 = 0.161 * volume / (surface * a);
    const double g = std::exp (-6.9 * (tStart + tFull) / t60);

    std::vector<std::complex<double>> buffer (context.n, 0.0);
    double energy = 0.0;
    for (std::int64_t i = 0; i < lt; ++i)
    {
        const double t = static_cast<double> (i) / cab.sampleRate;
        const double v = noise.next() * std::clamp ((t - tStart) / (tFull - tStart), 0.0, 1.0) * std::exp (-6.91 * t / t60);
        if (i < static_cast<std::int64_t> (context.n))
            buffer[static_cast<std::size_t> (i)] = v;
        energy += v * v;
    }
    const double gain = energy > 0.0 ? std::sqrt (cab.roomTail * 8.0 * std::numbers::pi * rd * rd / (surface * a / (1.0 - a)) * g / energy) : 0.0;
    for (auto& value : buffer)
        value *= gain;
    complexFft (buffer, false);
    return buffer;
}

std::vector<std::complex<double>> noiseTailSpectrum (const RenderContext& context, std::uint32_t hash, double decayMs)
{
    const Cab& cab = *context.cab;
    XorshiftNoise noise { hashWords ({ seedWord (cab.baffleWidthM), seedWord (cab.baffleHeightM), seedWord (cab.baffleDepthM),
                                       seedWord (static_cast<double> (cab.driverXy.size())) })
                          ^ hash };
    std::vector<std::complex<double>> buffer (context.n, 0.0);
    double energy = 0.0;
    for (std::uint32_t i = 0; i < context.n; ++i)
    {
        const double t = static_cast<double> (i) * 1000.0 / cab.sampleRate;
        const double v = std::exp (-t / decayMs) * noise.next() * std::clamp ((t - 1.0) / 5.0, 0.0, 1.0);
        buffer[i] = v;
        energy += v * v;
    }
    const double scale = 1.0 / std::sqrt (energy);
    for (auto& value : buffer)
        value *= scale;
    complexFft (buffer, false);
    return buffer;
}

void addTailTerms (const RenderContext& context, std::uint32_t k, double f, double ka, double roomSourceStrength,
                   std::complex<double>& p)
{
    const Cab& cab = *context.cab;
    const double u = std::abs (p);
    if (cab.tailTop.gain > 0.0)
        p += cab.tailTop.gain * u * context.topTailSpectrum[k] * highPass2 (f, cab.tailTop.hz, 0.707);
    if (cab.boxTail.gain > 0.0)
        p += u * context.boxTailSpectrum[k] * context.boxTailLevel
             * std::abs (highPass2 (f, cab.boxTail.lowHz, 0.707) * lowPass2 (f, cab.boxTail.highHz, 0.707));
    if (cab.roomWidthM > 0.0)
    {
        // The piston's radiation efficiency and its directivity's share of the diffuse field.
        const double az = ka < 0.05 ? 0.5 * ka * ka : 1.0 - besselJ1 (2.0 * ka) / ka;
        const double tw = ka < 0.05 ? 1.0 : std::sqrt (2.0 * az) / ka;
        double heardEnergy = 0.0;
        for (const Vec3 d : { Vec3 { 3, 0, 0 }, Vec3 { -3, 0, 0 }, Vec3 { 0, 3, 0 }, Vec3 { 0, -3, 0 }, Vec3 { 0, 0, 3 }, Vec3 { 0, 0, -3 } })
            heardEnergy += std::norm (heard (cab, context.mic, d, f));
        const double tn = std::sqrt (heardEnergy / 6.0);
        const double tq = std::clamp (std::log2 (f / 500.0) / 3.0, 0.0, 1.0);
        p += tn * roomSourceStrength * tw * (tq * context.roomHighSpectrum[k] + (1.0 - tq) * context.roomLowSpectrum[k]);
    }
}
} // namespace cabir::synth
