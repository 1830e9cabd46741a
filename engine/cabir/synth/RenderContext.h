#pragma once

#include "Cab.h"
#include "Heard.h"
#include "RoomImages.h"
#include "Vec3.h"
#include "chain/Biquad.h"

#include <array>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace cabir::synth
{
// One point of a driver's cone grid; 112 per driver, ring by ring from the centre.
struct ConePoint
{
    double x = 0.0, y = 0.0;
    double z = 0.0;              // depth behind the baffle: a straight cone, its apex at full depth
    double weight = 0.0;         // its share of the cone's area
    double radiusFraction = 0.0; // the ring's mid radius as a fraction of the effective radius
    double azimuth = 0.0;        // radians around the driver's centre
};

// The values a render prepares once from its record and that every bin reads; read-only while
// the bins run, except that each bin writes its own element of spectrum.
struct RenderContext
{
    static constexpr std::int32_t ringCount = 7;
    static constexpr std::int32_t pointsPerRing = 16;
    static constexpr std::int32_t pointsPerDriver = ringCount * pointsPerRing;

    const Cab* cab = nullptr;
    std::uint32_t n = 0; // transform size, after a room's growth
    Xy firstDriver;
    Microphone mic;
    Microphone refMic; // the recipe's own microphone place, for the horn's level
    double timeOrigin = 0.0;
    std::int32_t imageCount = 1; // 2 with a floor reflection
    double floorY = 0.0;
    double apexDistance = 0.0;       // d0: the microphone to the first driver's apex
    std::vector<double> driverGains; // per driver; 1 where the record lists none
    std::vector<std::vector<ConePoint>> conePoints;
    std::vector<std::vector<double>> jitterS;                 // per driver, per point; only with a floor
    std::vector<std::vector<std::vector<double>>> modeShapes; // per driver, per mode, per point
    std::vector<std::complex<double>> coilResponse;
    double directWeight = 0.0;
    double refWeight = 0.0;
    double rimPathDiff = 0.0;
    Vec3 hornFromRef;
    double hornRefDistance = 0.0;
    std::array<Xy, 4> edgePoints {};
    std::vector<kestruneamp::Biquad> bodySections, micSections, hornSections;
    double baffleStepDb = 0.0, baffleStepHz = 0.0, baffleRadius = 0.0;
    std::vector<std::vector<ImageSource>> frontImages, rearImages; // per driver, only with a room
    std::vector<std::complex<double>> roomLowSpectrum, roomHighSpectrum, topTailSpectrum, boxTailSpectrum;
    double boxTailLevel = 0.0;
    std::vector<std::complex<double>> spectrum;

    // PF(r) = e^(-j 2 pi f (r/343 - t0)): the path of length r against the time origin.
    std::complex<double> pathFactor (double r, double f) const
    {
        return std::polar (1.0, -2.0 * std::numbers::pi * f * (r / 343.0 - timeOrigin));
    }

    double binFrequency (std::uint32_t k) const { return static_cast<double> (k) * cab->sampleRate / static_cast<double> (n); }
};

// A driver's breakup modes; none where the record lists none.
const std::vector<ConeMode>& driverModes (const Cab& cab, std::size_t driver);

// Prepares everything of a render that does not depend on the frequency, for a record with at
// least one driver and the final transform size n.
RenderContext prepareRender (const Cab& cab, std::uint32_t n);
} // namespace cabir::synth
