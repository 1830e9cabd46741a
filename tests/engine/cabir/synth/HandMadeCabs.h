#pragma once

#include "cabir/synth/Cab.h"

#include <cmath>
#include <vector>

// Cabinet records made by hand for the physical model's tests, so that they do not depend on the
// recipe texts.
namespace handmade
{
using cabir::synth::Cab;
using cabir::synth::ConeMode;

// A 10-inch-like driver's breakup modes, spread over the axisymmetric and azimuthal orders.
inline std::vector<ConeMode> coneModes (int count)
{
    std::vector<ConeMode> modes;
    for (int m = 0; m < count; ++m)
        modes.push_back ({ 1200.0 * std::pow (1.13, m), 3.0 + m % 5, m % 2 != 0 ? 0.25 : -0.2, m % 7, m % 4, 0.4 * m, 0.2 * m, m % 3 == 0 ? 0.05 : 0.0 });
    return modes;
}

// A sealed box with drivers in columns of two across, stacked from the bottom; no horn, floor or
// room; 16 modes per driver.
inline Cab sealedBox (int drivers, int modes = 16)
{
    Cab cab;
    cab.effectiveRadiusM = drivers == 1 ? 0.16 : 0.105;
    const int columns = drivers == 1 ? 1 : 2;
    const int rows = (drivers + columns - 1) / columns;
    cab.baffleWidthM = drivers == 1 ? 0.5 : 0.6;
    cab.baffleHeightM = 0.3 * rows + 0.1;
    cab.baffleDepthM = 0.4;
    for (int d = 0; d < drivers; ++d)
    {
        const double x = columns == 1 ? 0.0 : (d % columns == 0 ? -0.14 : 0.14);
        const double y = (d / columns) * 0.3 - 0.15 * (rows - 1);
        cab.driverXy.push_back ({ x, y });
        cab.driverModes.push_back (coneModes (modes));
        cab.driverGains.push_back (1.0 + 0.01 * d);
    }
    cab.tsFsHz = 45.0;
    cab.tsQts = 0.4;
    cab.tsVasLitres = 60.0;
    cab.chamberLitres = 60.0 * drivers;
    cab.chamberDrivers = drivers;
    cab.micDistanceM = 0.05;
    cab.micX = 0.3;
    cab.micTiltDeg = 15.0;
    cab.lengthMs = 100.0;
    cab.tailFadeMs = 15.0;
    return cab;
}

// The same box with every term of the model switched on: port, cap, coil, floor with jitter,
// echo, modes of box and panels, equalisers, horn levelled at the recipe's place, tails.
inline Cab everyTerm (int drivers, int modes = 16)
{
    Cab cab = sealedBox (drivers, modes);
    cab.ported = true;
    cab.fbHz = 42.0;
    cab.portX = 0.0;
    cab.portY = -cab.baffleHeightM / 2.0 + 0.05;
    cab.coneFixedMassFraction = 0.4;
    cab.coneDecoupleFloor = 0.3;
    cab.coilCornerHz = 900.0;
    cab.capTop = { 0.3, 8000.0, 11000.0, 0.8 };
    cab.tailTop = { 0.05, 4000.0, 12.0 };
    cab.boxTail = { 0.08, 0.04, 400.0, 2000.0, 15.0 };
    cab.echoGain = -0.35;
    cab.echoOrder = 7;
    cab.cavityModes = { { 430.0, 8.0, 0.3 }, { 900.0, 6.0, -0.2 } };
    cab.panelModes = { { 210.0, 5.0, 0.1 } };
    cab.bodyEq = { { 2500.0, 1.0, 2.0 } };
    cab.micPresenceEq = { { 5000.0, 1.5, 3.0 } };
    cab.hornPresent = true;
    cab.hornX = 0.15;
    cab.hornY = cab.baffleHeightM / 2.0 - 0.08;
    cab.hornLevelGiven = true;
    cab.hornLevelDb = -12.0;
    cab.hornResponseEq = { { 6000.0, 2.0, -3.0 } };
    cab.recipeMicOffset = 0.5;
    cab.floorReflection = 0.5;
    cab.floorGapM = 0.1;
    cab.proximityCornerHz = 60.0;
    return cab;
}

// everyTerm in a room with an open back and the wall's image.
inline Cab openInRoom (int drivers, int modes = 16)
{
    Cab cab = everyTerm (drivers, modes);
    cab.ported = false;
    cab.openBack = true;
    cab.openBackFullBelowStep = true;
    cab.openBackCavityShare = 0.6;
    cab.roomWidthM = 5.0;
    cab.roomLengthM = 6.0;
    cab.roomHeightM = 3.0;
    cab.roomBackM = 0.8;
    cab.roomSideM = 0.4;
    cab.roomAbsorption = 0.3;
    cab.roomAbsorptionHigh = 0.5;
    return cab;
}
} // namespace handmade
