#include "BoxResponses.h"

#include "Cab.h"
#include "ComplexFft.h"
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
constexpr double rhoC = 411.6;
constexpr double rhoCSquared = 141178.8;

double driverCount (const Cab& cab)
{
    return static_cast<double> (std::max<std::size_t> (1, cab.driverXy.size()));
}

// The open back's air column as a lossy pipe: gamma L = loss + j k Leff.
Complex pipePropagation (const Cab& cab, double k)
{
    const double leff = 0.6 * std::sqrt (cab.baffleWidthM * cab.baffleHeightM / std::numbers::pi) + cab.baffleDepthM;
    return { cab.openBackLoss, k * leff };
}

// The pipe behind the cone loads it: the cone's mechanical impedance against that plus the
// pipe's input impedance through the cone's area.
Complex airLoad (const Cab& cab, double f)
{
    const double omega = 2.0 * std::numbers::pi * f;
    const Complex gl = pipePropagation (cab, omega / 343.0);
    const double zc = rhoC * driverCount (cab) / (cab.baffleWidthM * cab.baffleHeightM);
    const Complex tanhGl = Complex (std::sinh (2.0 * gl.real()), std::sin (2.0 * gl.imag()))
                           / (std::cosh (2.0 * gl.real()) + std::cos (2.0 * gl.imag()));
    const Complex zin = zc * tanhGl;

    const double omegaS = 2.0 * std::numbers::pi * cab.tsFsHz;
    const double sd = std::numbers::pi * cab.effectiveRadiusM * cab.effectiveRadiusM;
    const double cms = (cab.tsVasLitres / 1000.0) / (rhoCSquared * sd * sd);
    const double mms = 1.0 / (omegaS * omegaS * cms);
    const double rms = omegaS * mms / cab.tsQts;
    const Complex zm (rms, omega * mms - 1.0 / (omega * cms));
    Complex load = zm / (zm + sd * sd * zin);
    if (cab.halfBack)
        load = 1.0 + (1.0 - cab.halfBackClosedFraction) * (load - 1.0);
    return load;
}
} // namespace

void alignmentResponse (const Cab& cab, double f, BoxResponses& box)
{
    const Complex s (0.0, 2.0 * std::numbers::pi * f);
    const double omegaS = 2.0 * std::numbers::pi * cab.tsFsHz;
    const double qts = cab.tsQts;
    double alpha = cab.chamberDrivers * cab.tsVasLitres / cab.chamberLitres;

    box.port = 0.0;
    if (cab.openBack && ! cab.halfBack)
        box.alignment = s * s / (s * s + s * omegaS / (qts * cab.openQ) + omegaS * omegaS);
    else if (cab.ported)
    {
        // The fourth-order vented box; below fbHz cone and port cancel.
        const double h = cab.fbHz / cab.tsFsHz;
        const double ql = cab.portLossQ;
        const double omegaB = 2.0 * std::numbers::pi * cab.fbHz;
        const double omega0 = std::sqrt (omegaS * omegaB);
        const double a1 = (h * qts + ql) / (std::sqrt (h) * ql * qts);
        const double a2 = ((h * h + alpha + 1.0) * ql * qts + h) / (h * ql * qts);
        const double a3 = (h * ql + qts) / (std::sqrt (h) * ql * qts);
        const Complex s2 = s * s;
        const Complex d = s2 * s2 + a1 * omega0 * s2 * s + a2 * omega0 * omega0 * s2 + a3 * omega0 * omega0 * omega0 * s
                          + omega0 * omega0 * omega0 * omega0;
        box.alignment = s2 * (s2 + s * omegaB / ql + omegaB * omegaB) / d;
        box.port = -s2 * (omegaB * omegaB + s * omegaB / ql) / d;
    }
    else
    {
        if (cab.halfBack)
            alpha *= cab.halfBackClosedFraction;
        const double omegaC = omegaS * std::sqrt (1.0 + alpha);
        const double qtc = std::sqrt (1.0 + alpha) * qts * cab.boxQ;
        box.alignment = s * s / (s * s + s * omegaC / qtc + omegaC * omegaC);
    }

    box.backTransfer = 0.0;
    if (cab.openBack)
    {
        box.alignment *= airLoad (cab, f);
        const Complex gl = pipePropagation (cab, 2.0 * std::numbers::pi * f / 343.0);
        box.backTransfer = 1.0 / Complex (std::cosh (gl.real()) * std::cos (gl.imag()), std::sinh (gl.real()) * std::sin (gl.imag()));
    }
}

std::complex<double> boxEcho (const Cab& cab, double f)
{
    const double g = cab.echoGain * (! cab.openBack ? 1.0 : cab.halfBack ? cab.halfBackClosedFraction
                                                                         : 0.0);
    if (g == 0.0)
        return 1.0;

    const double bd = cab.baffleDepthM, bw = cab.baffleWidthM, bh = cab.baffleHeightM;
    const double omega = 2.0 * std::numbers::pi * f;
    auto there = [omega] (double l) { return std::polar (1.0, -2.0 * omega * l / 343.0); };
    Complex mean;
    if (cab.echoOrder == 1)
        mean = there (bd);
    else if (cab.echoOrder == 7)
    {
        const std::array<double, 7> paths { bd, bw, bh, std::sqrt (bd * bd + bw * bw), std::sqrt (bd * bd + bh * bh),
                                            std::sqrt (bw * bw + bh * bh), std::sqrt (bd * bd + bw * bw + bh * bh) };
        for (const double l : paths)
            mean += there (l);
        mean /= 7.0;
    }
    else
        mean = (there (bd) + there (bw) + there (bh)) / 3.0;

    const Complex band = highPass2 (f, cab.echoLowHz, 0.707) * lowPass2 (f, cab.echoHighHz, 0.707);
    const Complex e = cab.echoOrder == 1 ? g * std::abs (band) * mean : g * band * mean;
    return 1.0 / (1.0 - e);
}

std::complex<double> bodyResponse (const RenderContext& context, double f)
{
    const Cab& cab = *context.cab;
    const bool fullyOpen = cab.openBack && ! cab.halfBack;
    const double share = cab.openBackCavityShare;
    Complex ub = 1.0;
    for (const auto& mode : cab.cavityModes)
    {
        double modeShare = 1.0;
        if (cab.openBack)
        {
            // An open back lets the mode through its depth go and keeps a share of the others.
            const bool depthMode = std::abs (mode.freqHz - 343.0 / (2.0 * cab.baffleDepthM)) < 0.08 * mode.freqHz;
            if (depthMode)
                modeShare = fullyOpen ? 0.0 : cab.halfBackClosedFraction;
            else if (share != 1.0)
                modeShare = fullyOpen ? share : 1.0 - (1.0 - cab.halfBackClosedFraction) * (1.0 - share);
        }
        ub += modeShare * mode.value * bandPass (f, mode.freqHz, mode.q);
    }
    for (const auto& mode : cab.panelModes)
        ub += mode.value * bandPass (f, mode.freqHz, mode.q);
    for (const auto& section : context.bodySections)
        ub *= section.response (f, cab.sampleRate);
    return ub * boxEcho (cab, f);
}

double baffleStepGain (const RenderContext& context, double f)
{
    const double x = f / context.baffleStepHz;
    return std::pow (10.0, (-context.baffleStepDb / 20.0) / (1.0 + x * x));
}

BoxResponses boxResponses (const RenderContext& context, double f)
{
    const Cab& cab = *context.cab;
    BoxResponses box;
    alignmentResponse (cab, f, box);
    box.body = bodyResponse (context, f);
    box.baffleStep = baffleStepGain (context, f);
    box.coneEnvelope = lowPass2 (f, cab.wooferLowpassHz, cab.wooferEnvelopeQ);
    if (cab.wooferLowpass2Hz > 0.0)
        box.coneEnvelope *= lowPass2 (f, cab.wooferLowpass2Hz, cab.wooferLowpass2Q);
    if (cab.capTop.gain > 0.0)
    {
        const Complex rise = highPass2 (f, cab.capTop.fromHz, 0.707);
        box.capTop = cab.capTop.gain * rise * rise * lowPass2 (f, cab.capTop.toHz, cab.capTop.q);
    }
    return box;
}

std::vector<std::complex<double>> coilResponse (const Cab& cab, std::uint32_t n)
{
    std::vector<Complex> c (n, 1.0);
    if (cab.coilCornerHz <= 0.0 || n == 0)
        return c;

    // The cepstrum of the log magnitude, folded onto positive quefrencies, gives the
    // minimum-phase spectrum of that magnitude.
    auto magnitude = [&] (std::uint32_t i) {
        const double x = static_cast<double> (i) * cab.sampleRate / static_cast<double> (n) / cab.coilCornerHz;
        return std::pow (1.0 + x * x, -0.25);
    };
    for (std::uint32_t i = 0; i < n; ++i)
        c[i] = std::log (std::max (1e-9, magnitude (i <= n / 2 ? i : n - i)));
    complexFft (c, true);
    if (n >= 4)
        for (std::uint32_t i = 1; i < n / 2; ++i)
        {
            c[i] *= 2.0;
            c[n - i] = 0.0;
        }
    complexFft (c, false);
    for (auto& value : c)
        value = std::exp (value.real()) * Complex (std::cos (value.imag()), std::sin (value.imag()));
    return c;
}
} // namespace cabir::synth
