#include "cabir/synth/BinPressure.h"
#include "cabir/synth/RenderContext.h"

#include "HandMadeCabs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace cabir::synth;
using Complex = std::complex<double>;

namespace
{
// A sealed single driver whose pressure is its cone's alone: no edges, horn or tails.
Cab coneOnly()
{
    Cab cab = handmade::sealedBox (1, 0);
    cab.diffractionDb = -400.0;
    cab.coneDecoupleHz = 1e12;
    return cab;
}

Complex pressureAt (const Cab& cab, std::uint32_t k, std::uint32_t n = 1024)
{
    RenderContext context = prepareRender (cab, n);
    return binPressure (context, k);
}
} // namespace

TEST (Cone, aBreakupModeMovesTheWholeConeByItsResidueAtItsFrequency)
{
    const std::uint32_t n = 1024, k = 64; // 3 kHz
    Cab piston = coneOnly();
    Cab moding = piston;
    // Radial order 0, phase 0, axisymmetric: every point takes the mode's full shape of 1.
    moding.driverModes = { { ConeMode { 3000.0, 4.0, 0.3, 0, 0, 0.0, 0.0, 0.0 } } };
    EXPECT_NEAR (std::abs (pressureAt (moding, k, n) / pressureAt (piston, k, n) - 1.3), 0.0, 1e-12);

    // A mode with a nodal circle at half the radius moves the rim against the centre.
    moding.driverModes = { { ConeMode { 3000.0, 4.0, 0.3, 1, 0, 0.0, 0.0, 0.0 } } };
    const Complex ratio = pressureAt (moding, k, n) / pressureAt (piston, k, n);
    EXPECT_LT (std::abs (ratio - 1.0), 0.3);
}

TEST (Cone, theOuterConeLetsGoAboveItsDecouplingAndAFloorKeepsItsShare)
{
    const std::uint32_t k = 256; // 12 kHz
    const Cab piston = coneOnly();
    Cab decoupled = piston;
    decoupled.coneDecoupleHz = 1500.0;
    decoupled.coneFixedMassFraction = 1.0; // no mass compensation
    EXPECT_LT (std::abs (pressureAt (decoupled, k)), 0.5 * std::abs (pressureAt (piston, k)));

    // A full floor without scatter or low-pass brings the whole cone back.
    Cab floored = decoupled;
    floored.coneDecoupleFloor = 1.0;
    floored.coneFloorJitterMs = 0.0;
    floored.coneFloorLowpassHz = 1e12;
    EXPECT_NEAR (std::abs (pressureAt (floored, k) / pressureAt (piston, k) - 1.0), 0.0, 1e-9);

    // Scattered in time the floor's share adds up less coherently at the top, heard far away on
    // the axis where the piston's points arrive together.
    Cab far = floored;
    far.micDistanceM = 20.0;
    far.micX = 0.0;
    far.micTiltDeg = 0.0;
    far.coneDepthFraction = 0.0;
    const Complex together = pressureAt (far, k);
    far.coneFloorJitterMs = 0.3;
    EXPECT_LT (std::abs (pressureAt (far, k)), 0.7 * std::abs (together));
    floored.coneFloorJitterMs = 0.3;

    // The jitter depends on the driver and point only.
    const RenderContext context = prepareRender (floored, 64);
    ASSERT_EQ (context.jitterS.size(), 1u);
    for (const double jitter : context.jitterS[0])
    {
        EXPECT_GE (jitter, 0.0);
        EXPECT_LT (jitter, 0.3e-3);
    }
    EXPECT_EQ (prepareRender (floored, 64).jitterS, context.jitterS);
    decoupled.coneDecoupleFloor = 0.0;
    EXPECT_TRUE (prepareRender (decoupled, 64).jitterS.empty());
}

TEST (Cone, theMassFactorKeepsTheConesOutputWhenTheOuterConeLetsGo)
{
    // Without a fixed mass the decoupled cone is scaled back by sum w / sum w/(1+g^2): on the
    // axis of a flat cone, far away, its output keeps the piston's at every frequency.
    Cab piston = coneOnly();
    piston.micDistanceM = 20.0;
    piston.micX = 0.0;
    piston.micTiltDeg = 0.0;
    piston.coneDepthFraction = 0.0;
    Cab decoupled = piston;
    decoupled.coneDecoupleHz = 800.0;
    for (const std::uint32_t k : { 8u, 64u, 256u })
        EXPECT_NEAR (std::abs (pressureAt (decoupled, k) / pressureAt (piston, k)), 1.0, 2e-3) << k;
    decoupled.coneFixedMassFraction = 1.0;
    EXPECT_LT (std::abs (pressureAt (decoupled, 256) / pressureAt (piston, 256)), 0.5);
}
