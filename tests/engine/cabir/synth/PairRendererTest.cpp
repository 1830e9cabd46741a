#include "../CommaDecimalLocale.h"
#include "cabir/synth/PairRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using cabir::synth::cacheKey;
using cabir::synth::earliestArrivalS;

namespace
{
// The description and pair of the cache key's worked example.
std::string exampleKey()
{
    cabir::State state;
    state.box = "4x12-closed";
    cabir::synth::Pair pair;
    pair.model = "sm57";
    pair.speaker = "mid";
    pair.cone = "paper";
    pair.x = 0.2;
    pair.y = 0.0;
    pair.distance = 0.05;
    pair.horn = false;
    pair.back = -1;
    return cacheKey (state, pair, 16384, -1.0);
}

const char* const exampleKeyText = "4x12-closed|sm57|mid||paper||0.200000|0.000000|0.050000|0|0.0000|0.0000|-1|-1|16384|48000|";
} // namespace

TEST (CacheKey, printsTheWorkedExampleByteForByte)
{
    EXPECT_EQ (exampleKey(), exampleKeyText);
}

TEST (CacheKey, printsTheSameUnderACommaDecimalLocale)
{
    CommaDecimalLocale locale;
    if (! locale.active)
        GTEST_SKIP() << "no comma-decimal locale is installed or can be compiled";
    EXPECT_EQ (exampleKey(), exampleKeyText);
}

TEST (CacheKey, printsEveryFieldInFullHoweverLong)
{
    cabir::State state;
    state.box = std::string (300, 'b');
    cabir::synth::Pair pair;
    pair.model = "u87";
    pair.wall = true;
    pair.room = "studio";
    pair.x = -1e20;
    pair.y = 0.1234567;
    pair.distance = 2.5;
    pair.horn = true;
    pair.angle = -12.34567;
    pair.hornDb = 3.0;
    pair.back = 3;
    const auto key = cacheKey (state, pair, 8192, 0.00123456789012345);
    EXPECT_EQ (key, state.box
                        + "|u87||wall||studio|-100000000000000000000.000000|0.123457|2.500000|1|-12.3457|3.0000|3|"
                          "0.00123456789012|8192|48000|");

    // Every printed field of the key changes it.
    EXPECT_NE (cacheKey (state, pair, 8192, 0.00123456789013), key);
    EXPECT_NE (cacheKey (state, pair, 16384, 0.00123456789012345), key);
}

TEST (EarliestArrival, findsTheNearestConePointOfAnyDriver)
{
    cabir::synth::Cab cab;
    cab.driverXy.clear();
    EXPECT_EQ (earliestArrivalS (cab), 0.0);

    // On the first driver's axis every point of a ring is as near; of this shallow cone the second
    // ring (f = 3/14) is the nearest: its depth saves more than its radius costs.
    cab.driverXy = { { 0.0, 0.0 }, { 0.3, 0.1 } };
    cab.effectiveRadiusM = 0.1;
    cab.coneDepthFraction = 0.25;
    cab.micDistanceM = 0.05;
    const double ring = 0.1 * 3.0 / 14.0;
    const double axial = 0.025 * 11.0 / 14.0 + 0.05;
    const double onAxis = std::sqrt (ring * ring + axial * axial) / 343.0;
    EXPECT_NEAR (earliestArrivalS (cab), onAxis, 1e-15);

    // Over the second driver (offsets count from the first driver in radii) it is the same.
    cab.micX = 3.0;
    cab.micY = 1.0;
    EXPECT_NEAR (earliestArrivalS (cab), onAxis, 1e-15);

    // Beyond the second driver's rim the nearest point is on its outer ring (k = 6, f = 13/14),
    // whose 16 points of an even ring include angle 0, straight towards the microphone.
    cab.micX = 5.0;
    cab.micY = 1.0;
    const double gap = 0.2 - 0.1 * 13.0 / 14.0;
    const double outerAxial = 0.025 / 14.0 + 0.05;
    EXPECT_NEAR (earliestArrivalS (cab), std::sqrt (gap * gap + outerAxial * outerAxial) / 343.0, 1e-15);
}
