#include "TunerReadout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

double fraction (double x) noexcept
{
    return x - std::floor (x);
}

StrobeBand::Phasor phasorOf (double cycles) noexcept
{
    return { std::cos (twoPi * cycles), -std::sin (twoPi * cycles) };
}
} // namespace

void StrobeBand::clearLock() noexcept
{
    level = 0.0f;
    rate = 0.0;
    inPhase = {};
    quadrature = {};
    lastI = lastQ = 0.0;
    magnitude = 0.0;
    lockSamples = 0;
    locked = false;
}

void TunerReadout::setUp (double sampleRate, const TunerRing& ring) noexcept
{
    rate = sampleRate;
    peakDecay = std::pow (10.0, -24.0 / sampleRate);
    fastCoefficient = 1.0 - std::exp (-16.0 / (0.005 * sampleRate));
    slowCoefficient = 1.0 - std::exp (-16.0 / (0.02 * sampleRate));
    holdSamples = static_cast<std::int32_t> (std::lround (0.1 * sampleRate));
    reset (ring);
    needsReset = true;
}

void TunerReadout::reset (const TunerRing& ring) noexcept
{
    hasNote = false;
    note = -1;
    noteReference = 0.0f;
    sampleCount = 0;
    settleSamples = 0;
    targetHz = peakMagnitude = 0.0;
    fastPower = heldPower = slowPower = energyAccumulator = attackReference = 0.0;
    attackSamples = 0;
    gateOpen = attacking = showing = false;
    for (auto& band : bands)
        band = StrobeBand {};
    readTotal = ring.committedTotal();
    needsReset = false;
}

void TunerReadout::retune (float pitchHz, float referenceHz) noexcept
{
    if (pitchHz <= 0.0f)
    {
        hasNote = false;
        return;
    }
    auto n = static_cast<std::int32_t> (std::lround (12.0 * std::log2 (static_cast<double> (pitchHz) / referenceHz) + 69.0));
    if (note >= 0 && hasNote)
    {
        const double held = referenceHz * std::pow (2.0, (note - 69) / 12.0);
        if (std::abs (1200.0 * std::log2 (pitchHz / held)) <= 65.0)
            n = note;
    }
    hasNote = true;
    if (n == note && std::abs (referenceHz - noteReference) < 0.001f)
        return;

    note = n;
    noteReference = referenceHz;
    targetHz = referenceHz * std::pow (2.0, (n - 69) / 12.0);
    const double bandwidth = std::clamp (0.125 * targetHz, 2.0, 12.0);
    blend = 1.0 - std::exp (-twoPi * bandwidth / rate);
    settleSamples = static_cast<std::int32_t> (std::ceil (12.0 / (twoPi * bandwidth) * rate));
    peakMagnitude = 0.0;
    for (std::size_t k = 0; k < bands.size(); ++k)
    {
        auto& band = bands[k];
        const double hz = multipliers[k] * targetHz;
        band.active = hz < 0.45 * rate;
        band.phaseIncrement = band.active ? hz / rate : 0.0;
        band.rotation = phasorOf (band.phaseIncrement);
        band.oscillator = phasorOf (band.phase);
        band.clearLock();
    }
}

void TunerReadout::advancePhases (std::uint32_t n) noexcept
{
    sampleCount += n;
    for (auto& band : bands)
    {
        if (! band.active)
            continue;
        band.phase = fraction (band.phase + fraction (band.phaseIncrement * n));
        band.oscillator = phasorOf (band.phase);
    }
    peakMagnitude = attackReference = 0.0;
    attackSamples = 0;
    gateOpen = attacking = false;
    fastPower = heldPower = slowPower = energyAccumulator = 0.0;
    for (auto& band : bands)
        band.clearLock();
}

void TunerReadout::tick (const TunerRing& ring, float pitchHz, float referenceHz) noexcept
{
    if (needsReset)
        reset (ring);
    retune (pitchHz, referenceHz);
    const auto read = ring.readNew (readTotal, scratch.data());
    if (note < 0 || ! hasNote)
    {
        showing = false;
        advancePhases (read.skipped + read.copied);
        return;
    }
    showing = true;
    if (read.skipped > 0)
        advancePhases (read.skipped);

    std::array<double, 3> before {};
    for (std::size_t k = 0; k < bands.size(); ++k)
        before[k] = bands[k].unwrappedCycles;
    process (scratch.data(), read.copied);

    double strongest = 0.0;
    for (const auto& band : bands)
        if (band.active && band.locked)
            strongest = std::max (strongest, band.magnitude);
    const double seconds = read.copied / rate;
    for (std::size_t k = 0; k < bands.size(); ++k)
    {
        auto& band = bands[k];
        if (! band.active || ! band.locked || strongest <= 0.0)
        {
            band.level = 0.0f;
            band.rate = 0.0;
            continue;
        }
        band.level = static_cast<float> (band.magnitude / strongest);
        if (seconds > 0.0)
            band.rate += 0.4 * ((band.unwrappedCycles - before[k]) * 440.0 / targetHz / seconds - band.rate);
    }

    // Keeps the filters out of denormal numbers while the input is silent.
    for (auto& band : bands)
    {
        for (auto* states : { &band.inPhase, &band.quadrature })
            for (auto& s : *states)
                if (std::abs (s) < 1e-30)
                    s = 0.0;
    }
}

void TunerReadout::process (const float* samples, std::uint32_t n) noexcept
{
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const double x = samples[i];
        ++sampleCount;
        energyAccumulator += x * x;
        const bool step = sampleCount % 16 == 0;
        if (step)
            followPower();

        for (auto& band : bands)
        {
            if (! band.active)
                continue;
            double in = x * band.oscillator.c, quad = x * band.oscillator.s;
            for (std::size_t j = 0; j < 4; ++j)
            {
                band.inPhase[j] += blend * (in - band.inPhase[j]);
                band.quadrature[j] += blend * (quad - band.quadrature[j]);
                in = band.inPhase[j];
                quad = band.quadrature[j];
            }
            band.phase += band.phaseIncrement;
            if (band.phase >= 1.0)
                band.phase -= 1.0;
            // The rotation's rounding is wiped out every 256 samples by an exact phasor.
            if ((sampleCount & 255u) == 0)
                band.oscillator = phasorOf (band.phase);
            else
            {
                const auto o = band.oscillator, r = band.rotation;
                band.oscillator = { o.c * r.c - o.s * r.s, o.c * r.s + o.s * r.c };
            }
        }

        if (step)
            for (std::size_t k = 0; k < bands.size(); ++k)
                if (bands[k].active)
                    updateLock (bands[k], multipliers[k]);
    }
}

void TunerReadout::followPower() noexcept
{
    peakMagnitude *= peakDecay;
    const double p = energyAccumulator / 16.0;
    fastPower += fastCoefficient * (p - fastPower);
    heldPower = std::max (fastPower, peakDecay * peakDecay * heldPower);
    slowPower += slowCoefficient * (p - slowPower);

    if (0.004 * heldPower > fastPower)
    {
        // A drop of more than 24 dB (the strings muted): the bands start over.
        peakMagnitude = 0.0;
        for (auto& band : bands)
            band.clearLock();
        heldPower = fastPower;
        if (! attacking)
        {
            attacking = true;
            attackReference = fastPower;
            attackSamples = 0;
        }
        checkAttack();
    }
    else if (attacking)
        checkAttack();
    else
        checkGate();
    energyAccumulator = 0.0;
}

// Holds the bands off after a drop until the power rose to four times its low or stayed above the
// floor for the hold time.
void TunerReadout::checkAttack() noexcept
{
    if (fastPower < 0.5 * attackReference)
    {
        attackReference = fastPower;
        attackSamples = 0;
    }
    else
        attackSamples = slowPower >= floorPower ? attackSamples + 16 : 0;
    if (fastPower > 4.0 * attackReference || attackSamples >= holdSamples)
    {
        attacking = false;
        checkGate();
    }
    else
        gateOpen = false;
}

void TunerReadout::checkGate() noexcept
{
    gateOpen = slowPower >= floorPower * (gateOpen ? 0.794 : 1.0);
}

void TunerReadout::updateLock (StrobeBand& band, std::int32_t multiplier) noexcept
{
    const double i = band.inPhase[3], q = band.quadrature[3];
    const double m = std::sqrt (i * i + q * q);
    peakMagnitude = std::max (peakMagnitude, m);
    if (gateOpen && m >= 0.063 * peakMagnitude)
    {
        const std::int32_t previous = band.lockSamples;
        band.lockSamples = std::min (previous + 16, settleSamples);
        if (previous >= settleSamples)
        {
            const bool wasLocked = band.locked;
            band.locked = true;
            if (wasLocked)
            {
                const double delta = std::atan2 (q * band.lastI - i * band.lastQ, i * band.lastI + q * band.lastQ) / twoPi / multiplier;
                band.unwrappedCycles += delta;
                band.displayPhase = fraction (band.displayPhase + delta * 440.0 / targetHz);
            }
        }
        else
            band.locked = false;
    }
    else
    {
        band.lockSamples = 0;
        band.locked = false;
    }
    band.lastI = i;
    band.lastQ = q;
    band.magnitude = m;
}
} // namespace kestruneamp
