#include "cabir/synth/BoxResponses.h"
#include "cabir/synth/FilterShapes.h"
#include "cabir/synth/Heard.h"
#include "cabir/synth/Render.h"
#include "cabir/synth/RenderContext.h"
#include "cabir/synth/SecondaryRadiators.h"

#include "HandMadeCabs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace cabir::synth;
using Complex = std::complex<double>;

namespace
{
Complex portTerm (const Cab& cab, double f)
{
    const RenderContext context = prepareRender (cab, 64);
    const BoxResponses box = boxResponses (context, f);
    Complex p = 0.0;
    addPortTerms (context, f, box, 1.0, p);
    return p;
}
} // namespace

TEST (SecondaryRadiators, aRearPortArrivesRoundTheBoxAtLessThanAThirdOfTheLevel)
{
    Cab front = handmade::everyTerm (1);
    front.floorReflection = 0.0;
    Cab rear = front;
    rear.portRear = true;
    const RenderContext context = prepareRender (front, 64);
    const double r = length (Vec3 { front.portX, front.portY, 0.0 } - context.mic.pos);
    const double around = front.baffleWidthM / 2.0 + front.baffleDepthM;
    for (const double f : { 40.0, 90.0, 300.0 })
    {
        const Complex ratio = portTerm (rear, f) / portTerm (front, f);
        EXPECT_NEAR (std::abs (ratio), 0.35 * r / (r + around), 1e-12) << f;
        EXPECT_NEAR (std::arg (ratio / std::polar (1.0, -2.0 * std::numbers::pi * f * around / 343.0)), 0.0, 1e-9) << f;
    }

    // The area form has no path round the box: a rear port is there only through its area.
    front.coneFixedMassFraction = rear.coneFixedMassFraction = 0.0;
    EXPECT_EQ (portTerm (rear, 90.0), portTerm (front, 90.0));

    Cab sealed = handmade::sealedBox (1);
    EXPECT_EQ (portTerm (sealed, 90.0), 0.0);
}

TEST (SecondaryRadiators, withoutAFixedConeMassThePortRadiatesItsAreaAgainstTheCones)
{
    Cab cab = handmade::everyTerm (1);
    cab.coneFixedMassFraction = 0.0;
    cab.floorReflection = 0.0;
    const double coneCm2 = std::numbers::pi * cab.effectiveRadiusM * cab.effectiveRadiusM * 10000.0;
    for (const double areaCm2 : { coneCm2, 150.0 })
    {
        cab.portAreaCm2 = areaCm2;
        const RenderContext context = prepareRender (cab, 64);
        const Vec3 delta = Vec3 { cab.portX, cab.portY, 0.0 } - context.mic.pos;
        const double r = length (delta);
        for (const double f : { 40.0, 300.0 })
        {
            // The port's volume response as a point source, scaled by its area against the cone's.
            const Complex expected = boxResponses (context, f).port * cab.chamberDrivers * (areaCm2 / coneCm2)
                                     * lowPass2 (f, cab.portLeakLowpassHz, 0.707) * heard (cab, context.mic, delta, f)
                                     * (context.apexDistance / r) * context.pathFactor (r, f);
            EXPECT_NEAR (std::abs (portTerm (cab, f) - expected), 0.0, 1e-12 * std::abs (expected)) << areaCm2 << " cm2 at " << f;
        }
    }
}

TEST (SecondaryRadiators, theBoxsShadowOnItsOpenBackNeverFallsBelowAFifth)
{
    Cab cab = handmade::sealedBox (1, 0);
    cab.openBack = true;
    cab.baffleWidthM = 3.0;
    cab.baffleHeightM = 3.0; // a shadow far deeper than 0.2
    const RenderContext context = prepareRender (cab, 64);
    const double f = 150.0;
    const BoxResponses box = boxResponses (context, f);
    Complex p = 0.0;
    addOpenBackTerms (context, f, 0.0, box, 1.0, nullptr, p);

    const Vec3 back = Vec3 { 0.0, 0.0, -cab.baffleDepthM } - context.mic.pos;
    const double ll = length (back);
    const Complex expected = -(context.apexDistance / ll) * (0.5 * 0.2) * box.alignment * box.backTransfer * context.driverGains[0]
                             * lowPass1 (f, cab.openBackLowpassHz) * heard (cab, context.mic, back, f) * context.pathFactor (ll, f);
    EXPECT_NEAR (std::abs (p - expected), 0.0, 1e-12 * std::abs (expected));

    // Heard whole below the baffle step with the flag, whatever the shadow.
    cab.openBackFullBelowStep = true;
    const RenderContext whole = prepareRender (cab, 64);
    const double low = 0.01 * whole.baffleStepHz;
    const BoxResponses lowBox = boxResponses (whole, low);
    Complex q = 0.0;
    addOpenBackTerms (whole, low, 0.0, lowBox, 1.0, nullptr, q);
    const Complex unshadowed = -(whole.apexDistance / ll) * lowBox.alignment * lowBox.backTransfer * lowPass1 (low, cab.openBackLowpassHz)
                               * heard (cab, whole.mic, back, low) * whole.pathFactor (ll, low);
    EXPECT_NEAR (std::abs (q / unshadowed), 1.0, 1e-3);
}

TEST (SecondaryRadiators, theHornKeepsItsRecipeLevelAtTheRecipesMicrophonePlace)
{
    Cab cab = handmade::everyTerm (1);
    cab.floorReflection = 0.0;
    cab.micX = cab.recipeMicOffset;
    cab.micY = 0.0;
    cab.micDistanceM = cab.recipeMicDistanceM;
    cab.micTiltDeg = cab.recipeMicTiltDeg;
    const RenderContext context = prepareRender (cab, 64);
    for (const double f : { 3000.0, 8000.0 })
    {
        Complex hh = std::pow (10.0, cab.hornLevelDb / 20.0) * highPass2 (f, cab.hornCrossoverHz, cab.hornFilterQ) * lowPass2 (f, cab.hornLowpassHz, 0.707);
        for (const auto& section : context.hornSections)
            hh *= section.response (f, cab.sampleRate);
        Complex p = 0.0;
        addHornTerms (context, f, p);
        EXPECT_NEAR (std::abs (p), std::abs (hh) * context.refWeight * context.apexDistance, 1e-12 * std::abs (p)) << f;
    }
}

TEST (SecondaryRadiators, eachBaffleEdgeReradiatesAQuarterOfTheDiffractionLevelInverted)
{
    Cab cab = handmade::sealedBox (1, 0);
    cab.diffractionDb = -24.0;
    const RenderContext context = prepareRender (cab, 64);
    const double f = 500.0;
    BoxResponses box;
    box.alignment = box.coneEnvelope = 1.0;
    Complex p = 0.0;
    addEdgeTerms (context, f, box, 1.0, p);

    const double edgeFactor = std::pow (10.0, -24.0 / 20.0) / 4.0;
    EXPECT_NEAR (edgeFactor, 0.0158, 5e-5);
    Complex expected = 0.0;
    const double x0 = cab.driverXy[0].x, y0 = cab.driverXy[0].y, bw = cab.baffleWidthM, bh = cab.baffleHeightM;
    for (const Xy edge : { Xy { -bw / 2.0, y0 }, Xy { bw / 2.0, y0 }, Xy { x0, -bh / 2.0 }, Xy { x0, bh / 2.0 } })
    {
        const Vec3 delta = Vec3 { edge.x, edge.y, 0.0 } - context.mic.pos;
        expected -= edgeFactor * lowPass2 (f, cab.diffractionLowpassHz, 0.707) * heard (cab, context.mic, delta, f)
                    * context.pathFactor (std::hypot (edge.x - x0, edge.y - y0) + length (delta), f);
    }
    EXPECT_NEAR (std::abs (p - expected), 0.0, 1e-12 * std::abs (expected));
}

TEST (SecondaryRadiators, theFloorsImageComesInAtItsOwnPathLength)
{
    const std::uint32_t n = 8192;
    Cab dry = handmade::everyTerm (1);
    dry.floorReflection = 0.0;
    dry.tailTop.gain = dry.boxTail.gain = 0.0; // the tails follow the whole sum's magnitude
    dry.lengthMs = n * 1000.0 / dry.sampleRate;
    dry.tailFadeMs = 0.0;
    dry.floorGapM = 0.5;
    Cab withFloor = dry;
    withFloor.floorReflection = 0.5;
    const RenderContext context = prepareRender (withFloor, n);
    EXPECT_EQ (context.imageCount, 2);
    EXPECT_DOUBLE_EQ (context.floorY, -dry.baffleHeightM / 2.0 - 0.5);

    // The difference is the floor's images only: nothing before the nearest image can arrive.
    const auto a = render (dry, n), b = render (withFloor, n);
    const double cone = length (Vec3 { dry.driverXy[0].x, 2.0 * context.floorY - dry.driverXy[0].y, 0.0 } - context.mic.pos);
    const double port = length (Vec3 { dry.portX, 2.0 * context.floorY - dry.portY, 0.0 } - context.mic.pos);
    const double arrival = (std::min (cone, port) / 343.0 - context.timeOrigin) * dry.sampleRate;
    ASSERT_GT (arrival, 60.0);
    double early = 0.0, total = 0.0;
    for (std::uint32_t i = 0; i < n / 2; ++i)
    {
        const double d = b[i] - a[i];
        total += d * d;
        if (i + 20 < arrival)
            early += d * d;
    }
    EXPECT_GT (total, 0.0);
    EXPECT_LT (early, 1e-4 * total);
}
