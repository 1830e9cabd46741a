#include "cabir/synth/BoxResponses.h"
#include "cabir/synth/ComplexFft.h"
#include "cabir/synth/FilterShapes.h"
#include "cabir/synth/RenderContext.h"

#include "HandMadeCabs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace cabir::synth;
using Complex = std::complex<double>;

namespace
{
BoxResponses alignmentOf (const Cab& cab, double f)
{
    BoxResponses box;
    alignmentResponse (cab, f, box);
    return box;
}
} // namespace

TEST (BoxResponses, aSealedBoxWithoutAirSpringIsTheDriversOwnHighPass)
{
    Cab cab = handmade::sealedBox (1);
    cab.chamberDrivers = 0.0; // alpha 0
    cab.boxQ = 1.0;
    for (const double f : { 10.0, 45.0, 80.0, 1000.0 })
    {
        const BoxResponses box = alignmentOf (cab, f);
        EXPECT_NEAR (std::abs (box.alignment - highPass2 (f, cab.tsFsHz, cab.tsQts)), 0.0, 1e-12) << f;
        EXPECT_EQ (box.port, 0.0);
        EXPECT_EQ (box.backTransfer, 0.0);
    }
    // The box's air raises the resonance by sqrt (1 + alpha).
    cab.chamberDrivers = 1.0;
    cab.tsVasLitres = 3.0 * cab.chamberLitres;
    EXPECT_NEAR (std::abs (alignmentOf (cab, 90.0).alignment - highPass2 (90.0, 90.0, 2.0 * cab.tsQts)), 0.0, 1e-12);
}

TEST (BoxResponses, aPortedBoxHandsOverToItsPortAndFallsAt24DbPerOctave)
{
    Cab cab = handmade::sealedBox (1);
    cab.ported = true;
    cab.fbHz = 40.0;
    const BoxResponses high = alignmentOf (cab, 1000.0 * cab.fbHz);
    EXPECT_NEAR (std::abs (high.alignment - 1.0), 0.0, 5e-3);
    EXPECT_LT (std::abs (high.port), 1e-3);

    const auto sum = [&] (double f) {
        const BoxResponses box = alignmentOf (cab, f);
        return std::abs (box.alignment + box.port);
    };
    EXPECT_NEAR (20.0 * std::log10 (sum (cab.fbHz / 20.0) / sum (cab.fbHz / 40.0)), 24.08, 0.05);
    // Near the tuning the port carries more than the cone.
    EXPECT_GT (std::abs (alignmentOf (cab, cab.fbHz).port), std::abs (alignmentOf (cab, cab.fbHz).alignment));
}

TEST (BoxResponses, aHalfBackHalvesTheAirLoadTheDepthModeAndTheEcho)
{
    Cab open = handmade::sealedBox (1);
    open.openBack = true;
    open.openQ = 1.3;
    Cab half = open;
    half.halfBack = true;
    half.halfBackClosedFraction = 0.5;
    Cab sealedHalfAir = handmade::sealedBox (1);
    sealedHalfAir.chamberDrivers *= 0.5;

    for (const double f : { 30.0, 70.0, 200.0, 600.0 })
    {
        // The air load is W against the same box without it.
        const BoxResponses openBox = alignmentOf (open, f);
        const Complex openLoad = openBox.alignment / highPass2 (f, open.tsFsHz, open.tsQts * open.openQ);
        const Complex halfLoad = alignmentOf (half, f).alignment / alignmentOf (sealedHalfAir, f).alignment;
        EXPECT_NEAR (std::abs ((halfLoad - 1.0) - 0.5 * (openLoad - 1.0)), 0.0, 1e-12) << f;
        EXPECT_GT (std::abs (openLoad - 1.0), 1e-3) << f;
        EXPECT_GT (std::abs (openBox.backTransfer), 0.1) << f;
    }

    // A mode through the box's depth goes with a fully open back and enters a half back at the
    // closed fraction; the others keep their share.
    const double depthMode = 343.0 / (2.0 * open.baffleDepthM);
    struct Case
    {
        bool openBack, halfBack;
        double depthShare, otherShare;
    };
    for (const Case c : { Case { false, false, 1.0, 1.0 }, Case { true, false, 0.0, 0.6 }, Case { true, true, 0.5, 0.8 } })
    {
        Cab cab = handmade::sealedBox (1);
        cab.openBack = c.openBack;
        cab.halfBack = c.halfBack;
        cab.openBackCavityShare = 0.6;
        cab.cavityModes = { { depthMode, 10.0, 0.4 } };
        const RenderContext context = prepareRender (cab, 64);
        EXPECT_NEAR (std::abs (bodyResponse (context, depthMode) - (1.0 + c.depthShare * 0.4)), 0.0, 1e-12);
        cab.cavityModes = { { 2.5 * depthMode, 10.0, 0.4 } };
        const RenderContext other = prepareRender (cab, 64);
        EXPECT_NEAR (std::abs (bodyResponse (other, 2.5 * depthMode) - (1.0 + c.otherShare * 0.4)), 0.0, 1e-12);

        cab.echoGain = -0.35;
        const Complex echo = 1.0 - 1.0 / boxEcho (cab, 700.0);
        Cab closed = cab;
        closed.openBack = closed.halfBack = false;
        const Complex closedEcho = 1.0 - 1.0 / boxEcho (closed, 700.0);
        EXPECT_NEAR (std::abs (echo - (c.openBack ? c.depthShare : 1.0) * closedEcho), 0.0, 1e-14);
    }
}

TEST (BoxResponses, theEchoDipsAtTheDepthsHalfWaveAndKeepsItsPhaseFromThreePaths)
{
    Cab cab = handmade::sealedBox (1);
    cab.baffleWidthM = cab.baffleHeightM = cab.baffleDepthM = 0.4; // a cube: all paths alike
    cab.echoGain = -0.35;
    const double dip = 343.0 / (2.0 * cab.baffleDepthM);
    const Complex band = highPass2 (dip, cab.echoLowHz, 0.707) * lowPass2 (dip, cab.echoHighHz, 0.707);
    const Complex bandRise = highPass2 (1.5 * dip, cab.echoLowHz, 0.707) * lowPass2 (1.5 * dip, cab.echoHighHz, 0.707);

    cab.echoOrder = 1;
    EXPECT_NEAR (std::abs (boxEcho (cab, dip) - 1.0 / (1.0 + 0.35 * std::abs (band))), 0.0, 1e-12);
    EXPECT_NEAR (std::abs (boxEcho (cab, 1.5 * dip) - 1.0 / (1.0 - 0.35 * std::abs (bandRise))), 0.0, 1e-12);

    cab.echoOrder = 3;
    EXPECT_NEAR (std::abs (boxEcho (cab, dip) - 1.0 / (1.0 + 0.35 * band)), 0.0, 1e-12);

    // Seven paths: the three edges, three face diagonals and the space diagonal.
    cab.echoOrder = 7;
    Complex mean = 0.0;
    for (const double l : { 0.4, 0.4, 0.4, 0.4 * std::sqrt (2.0), 0.4 * std::sqrt (2.0), 0.4 * std::sqrt (2.0), 0.4 * std::sqrt (3.0) })
        mean += std::polar (1.0, -2.0 * 2.0 * std::numbers::pi * dip * l / 343.0) / 7.0;
    EXPECT_NEAR (std::abs (boxEcho (cab, dip) - 1.0 / (1.0 + 0.35 * band * mean)), 0.0, 1e-12);

    cab.echoGain = 0.0;
    EXPECT_EQ (boxEcho (cab, dip), 1.0);
}

TEST (BoxResponses, theBaffleStepLosesHalfItsDepthAtItsFrequency)
{
    Cab cab = handmade::sealedBox (1);
    cab.baffleStepDepthDb = 6.0;
    const RenderContext context = prepareRender (cab, 64);
    EXPECT_DOUBLE_EQ (context.baffleStepHz, 115.0 / cab.baffleWidthM);
    EXPECT_NEAR (20.0 * std::log10 (baffleStepGain (context, context.baffleStepHz)), -3.0, 1e-12);
    EXPECT_NEAR (20.0 * std::log10 (baffleStepGain (context, 1e-3)), -6.0, 1e-9);
    EXPECT_NEAR (baffleStepGain (context, 100.0 * context.baffleStepHz), 1.0, 1e-4);
    cab.baffleStepDepthDb = 0.0;
    EXPECT_EQ (baffleStepGain (prepareRender (cab, 64), 300.0), 1.0);
}

TEST (BoxResponses, theConeEnvelopeAndCapTopHaveTheirCorners)
{
    Cab cab = handmade::sealedBox (1);
    cab.wooferLowpassHz = 4000.0;
    cab.wooferEnvelopeQ = 0.9;
    const RenderContext context = prepareRender (cab, 64);
    EXPECT_NEAR (std::abs (boxResponses (context, 4000.0).coneEnvelope), 0.9, 1e-12);
    EXPECT_EQ (boxResponses (context, 4000.0).capTop, 0.0);

    cab.wooferLowpass2Hz = 6000.0;
    cab.wooferLowpass2Q = 2.0;
    cab.capTop = { 0.5, 8000.0, 11000.0, 0.707 };
    const RenderContext both = prepareRender (cab, 64);
    EXPECT_NEAR (std::abs (boxResponses (both, 6000.0).coneEnvelope), 2.0 * std::abs (lowPass2 (6000.0, 4000.0, 0.9)), 1e-12);
    // A fourth-order rise from fromHz: 24 dB per octave well below it.
    const double low = std::abs (boxResponses (both, 1000.0).capTop), lower = std::abs (boxResponses (both, 500.0).capTop);
    EXPECT_NEAR (20.0 * std::log10 (low / lower), 24.08, 0.1);
}

TEST (BoxResponses, theVoiceCoilFalls3DbPerOctaveWithMinimumPhase)
{
    Cab cab;
    const std::uint32_t n = 8192;
    EXPECT_EQ (coilResponse (cab, n), std::vector<Complex> (n, 1.0));

    cab.coilCornerHz = 100.0 * cab.sampleRate / n; // on bin 100
    const auto coil = coilResponse (cab, n);
    EXPECT_NEAR (std::abs (coil[100]), std::pow (2.0, -0.25), 1e-6);
    EXPECT_NEAR (20.0 * std::log10 (std::abs (coil[3200]) / std::abs (coil[1600])), -3.0, 0.01);
    EXPECT_LT (std::arg (coil[100]), -0.1); // it lags: not a zero-phase response

    // Minimum phase: causal, its energy as early as a response of that magnitude can have it.
    auto impulse = coil;
    complexFft (impulse, true);
    double total = 0.0, late = 0.0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        total += std::norm (impulse[i]);
        if (i > n / 2)
            late += std::norm (impulse[i]);
    }
    EXPECT_LT (late, 1e-9 * total);
}
