#include "AmpEq.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kestruneamp
{
void AmpEq::setSlot (int slot, bool on, const Coeffs& c) noexcept
{
    enabled[static_cast<std::size_t> (slot)] = on ? 1 : 0;
    designedCoeffs[static_cast<std::size_t> (slot)] = c;
    sections[index (slot, 0)].coeffs = c;
    sections[index (slot, 1)].coeffs = c;
}

void AmpEq::designCutoff (int firstSlot, bool on, bool highPass, int slopeDbPerOctave, double hz) noexcept
{
    const auto stages = eqdesign::cutStages (highPass, slopeDbPerOctave, hz, rate);
    for (int i = 0; i < 4; ++i)
    {
        if (i < stages.used)
            setSlot (firstSlot + i, on, stages.coeffs[static_cast<std::size_t> (i)]);
        else
            setSlot (firstSlot + i, false, Coeffs {});
    }
}

void AmpEq::design (const EqSpec& spec, bool clearStates) noexcept
{
    designCutoff (highPassSlot, spec.hpfOn, true, spec.hpfSlope, spec.hpfHz);
    designCutoff (lowPassSlot, spec.lpfOn, false, spec.lpfSlope, spec.lpfHz);
    setSlot (lowShelfSlot, spec.loDb != 0.0, eqdesign::lowShelf (spec.loDb, spec.loHz, rate));

    const auto gain = [] (double db) { return std::pow (10.0, db / 20.0); };
    setSlot (firstBellSlot, spec.b1Db != 0.0, designBell (spec.b1Hz, rate, spec.b1Q, gain (spec.b1Db)));
    setSlot (firstBellSlot + 1, spec.b2Db != 0.0, designBell (spec.b2Hz, rate, spec.b2Q, gain (spec.b2Db)));
    setSlot (firstBellSlot + 2, spec.b3Db != 0.0 && spec.b3On, designBell (spec.b3Hz, rate, spec.b3Q, gain (spec.b3Db)));
    setSlot (highShelfSlot, spec.hiDb != 0.0, eqdesign::highShelf (spec.hiDb, spec.hiHz, rate));

    storedSpec = spec;
    if (clearStates)
        for (auto& s : sections)
            s.s1 = s.s2 = 0.0f;
}

void AmpEq::process (float* const* channelData, int numChannels, int n) noexcept
{
    const int used = channelData != nullptr ? std::min (channels, numChannels) : 0;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (enabled[static_cast<std::size_t> (slot)] != 1)
            continue;

        for (int c = 0; c < used; ++c)
        {
            auto& sec = sections[index (slot, c)];
            const double b0 = sec.coeffs.b0, b1 = sec.coeffs.b1, b2 = sec.coeffs.b2;
            const double a1 = sec.coeffs.a1, a2 = sec.coeffs.a2;
            float s1 = sec.s1, s2 = sec.s2;
            float* x = channelData[c];
            for (int i = 0; i < n; ++i)
            {
                const double in = x[i];
                const double y = b0 * in + s1;
                s1 = static_cast<float> (b1 * in - a1 * y + s2);
                s2 = static_cast<float> (b2 * in - a2 * y);
                x[i] = static_cast<float> (y);
            }

            if (! std::isfinite (s1) || ! std::isfinite (s2))
                s1 = s2 = 0.0f;
            if (std::fabs (s1) < 1e-15f)
                s1 = 0.0f;
            if (std::fabs (s2) < 1e-15f)
                s2 = 0.0f;
            sec.s1 = s1;
            sec.s2 = s2;
        }
    }
}

namespace
{
// The powers of z^-1 = e^-jw that a second-order section needs, taken once per frequency.
struct UnitCircle
{
    double c1, s1, c2, s2;

    explicit UnitCircle (double omega) noexcept : c1 (std::cos (omega)), s1 (std::sin (omega))
    {
        c2 = c1 * c1 - s1 * s1;
        s2 = 2.0 * s1 * c1;
    }
};

// |H(e^jw)|^2 of one section, written out: no complex division, no trigonometry per section.
double sectionPower (const AmpEq::Coeffs& c, const UnitCircle& z) noexcept
{
    const double numRe = c.b0 + c.b1 * z.c1 + c.b2 * z.c2;
    const double numIm = c.b1 * z.s1 + c.b2 * z.s2;
    const double denRe = 1.0 + c.a1 * z.c1 + c.a2 * z.c2;
    const double denIm = c.a1 * z.s1 + c.a2 * z.s2;
    return (numRe * numRe + numIm * numIm) / (denRe * denRe + denIm * denIm);
}
} // namespace

double AmpEq::sectionMagnitude (const Coeffs& c, double omega) noexcept
{
    if (! std::isfinite (omega))
        return std::numeric_limits<double>::quiet_NaN();
    return std::sqrt (sectionPower (c, UnitCircle (omega)));
}

double AmpEq::sumResponse (double hz, int lastSlot) const noexcept
{
    // A NaN frequency passes the clamp (std::min keeps its first argument) and every enabled
    // section's power, so the sum is NaN. Each section's magnitude is floored at 1e-12 (its power
    // at 1e-24), -240 dB.
    const double f = hz < 1.0 ? 1.0 : std::min (hz, 0.499 * rate);
    const UnitCircle z (2.0 * std::numbers::pi * f / rate);
    double db = 0.0;
    for (int slot = 0; slot <= lastSlot; ++slot)
        if (isEnabled (slot))
        {
            const double p = sectionPower (designed (slot), z);
            db += 10.0 * std::log10 (std::isnan (p) ? p : std::max (p, 1e-24));
        }
    return db;
}

double AmpEq::responseDb (double hz) const noexcept { return sumResponse (hz, numSlots - 1); }
double AmpEq::nativeResponseDb (double hz) const noexcept { return sumResponse (hz, lowPassSlot + 3); }
} // namespace kestruneamp
