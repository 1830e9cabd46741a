#include "DiodeDrive.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kestruneamp
{
void DiodeDrive::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    oversamplingFactor = sampleRate <= 50000.0 ? 8 : sampleRate <= 100000.0 ? 4
                                                                            : 2;
    prepared = oversampler.prepare (oversamplingFactor, 2, 64);
    knobSlew = static_cast<float> (32000.0 / sampleRate);
    volumeCoeff = 1.0 - std::exp (-6400.0 / sampleRate);
    reset();
}

void DiodeDrive::reset() noexcept
{
    oversampler.reset();
    baseInput.fill (0.0f);
    baseBand.fill (0.0f);
    upInput.fill (0.0f);
    upBand.fill (0.0f);
    for (auto* f : { &lp720, &lpFb, &lp12, &lp600, &lp1500, &lpTone, &lp8500 })
        *f = OnePole {};
    rfPrev = rfTarget = levelPrev = levelTarget = vPrev = 0.0;
    presence = 0.0;
    toneGain = 1.0;
    toneActive = topCutActive = false;
    primed = designed = false;
}

void DiodeDrive::setTargets (float newGain, float newTone, float newVolume) noexcept
{
    gainTarget = newGain;
    toneTarget = newTone;
    volumeTarget = newVolume;
}

void DiodeDrive::prime() noexcept
{
    gain = gainTarget;
    tone = toneTarget;
    volume = volumeTarget;
    primed = true;
    designCircuit();
}

double DiodeDrive::coefficient (double hz, double rate) noexcept
{
    const double k = std::tan (std::numbers::pi * std::min (0.45 * rate, hz) / rate);
    return k / (1.0 + k);
}

double DiodeDrive::feedbackCornerHz() const noexcept
{
    return 1.0 / (2.0 * std::numbers::pi * rfTarget * 5.1e-11);
}

double DiodeDrive::levelCurve (double knob) noexcept
{
    const double g = std::clamp (std::isfinite (knob) ? knob : 0.0, 0.0, 10.0);
    const int whole = static_cast<int> (std::floor (g));
    const int i = std::min (whole, 9);
    const double f = g - i;
    const double p0 = levelDb[static_cast<std::size_t> (std::max (i, 1) - 1)];
    const double p1 = levelDb[static_cast<std::size_t> (i)];
    const double p2 = levelDb[static_cast<std::size_t> (i + 1)];
    const double p3 = levelDb[static_cast<std::size_t> (std::min (whole, 8) + 2)];
    return p1 + 0.5 * f * ((p2 - p0) + f * ((2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) + f * (3.0 * (p1 - p2) + p3 - p0)));
}

void DiodeDrive::designCircuit() noexcept
{
    const double fo = oversamplingFactor * sampleRate;

    const double g = std::clamp (static_cast<double> (gain), 0.0, 10.0);
    const double stageDb = gainDbLow + (gainDbHigh - gainDbLow) * g / 10.0;
    rfTarget = rg * (std::pow (10.0, stageDb / 20.0) - 1.0);

    const double x = std::clamp (static_cast<double> (tone), 0.0, 10.0);
    const int i = std::min (static_cast<int> (std::floor (x)), 9);
    const double f = x - i;
    const auto at = [] (const auto& table, int k) { return table[static_cast<std::size_t> (k)]; };
    const double shelfDb = at (toneShelfDb, i) + (at (toneShelfDb, i + 1) - at (toneShelfDb, i)) * f;
    const double shelfHz = at (toneShelfHz, i) * std::pow (at (toneShelfHz, i + 1) / at (toneShelfHz, i), f);
    toneGain = std::pow (10.0, shelfDb / 20.0);
    lpTone.c = coefficient (shelfHz, fo);
    toneActive = tone != 5.0f;

    lp720.c = coefficient (720.0, sampleRate);
    lpFb.c = coefficient (feedbackCornerHz(), sampleRate);
    lp600.c = coefficient (postLowHz, fo);
    lp1500.c = coefficient (1500.0, fo);
    presence = std::pow (10.0, presenceDb / 20.0) - 1.0;
    lp8500.c = coefficient (topCutHz, fo);
    topCutActive = topCutHz > 0.0;
    lp12.c = coefficient (12.0, fo);

    if (! designed)
    {
        rfPrev = rfTarget;
        volumeDb = volume < -12.0f ? -12.0 : std::min (12.0, static_cast<double> (volume));
        levelPrev = levelTarget = std::pow (10.0, (levelCurve (g) + volumeDb) / 20.0);
        designed = true;
    }
}

double DiodeDrive::solveDiode (double i, double r, double start) noexcept
{
    constexpr double is = 2.52e-9;
    constexpr double vt = 0.0452892;
    const double p = i * r;
    double lo = std::min (p, 0.0), hi = std::max (p, 0.0);
    if (std::fabs (p) > 0.2)
    {
        const double diodesOnly = vt * std::asinh (i / 5.04e-9);
        if (i > 0.0)
            hi = std::min (diodesOnly, hi);
        else
            lo = std::max (diodesOnly, lo);
    }

    const auto newton = [i, r] (double v) {
        const double exponent = v / vt;
        const double e = exponent < -80.0 ? 1.8048513878454153e-35 : std::exp (std::min (exponent, 80.0));
        const double id = is * (e - 1.0 / e);
        const double slope = 5.5642404811743192e-8 * (e + 1.0 / e);
        return v - (v / r + id - i) / (1.0 / r + slope);
    };

    const double v = start < lo ? lo : std::min (hi, start);
    const double next = newton (v);
    if (next >= lo && next <= hi)
        return next;
    const double second = newton (next < lo ? lo : hi);
    return second < lo ? lo : std::min (hi, second);
}

void DiodeDrive::process (float* x, int count) noexcept
{
    if (! prepared || x == nullptr)
        return;
    if (! primed)
        prime();

    const int a = oversamplingFactor;
    for (int offset = 0; offset < count; offset += chunk)
    {
        const int m = std::min (chunk, count - offset);
        const double r = m / static_cast<double> (chunk);

        // Control step: knobs glide, the volume follows its 10 ms smoother.
        rfPrev = rfTarget;
        levelPrev = levelTarget;
        bool moved = false;
        for (auto [current, target] : { std::pair { &gain, gainTarget }, std::pair { &tone, toneTarget } })
        {
            if (std::fabs (*current - target) >= 1e-6f)
            {
                const float step = knobSlew * static_cast<float> (r);
                *current = std::fabs (target - *current) < step ? target : *current + (target > *current ? step : -step);
                moved = true;
            }
        }
        if (moved)
            designCircuit();
        const double wantedVolume = std::clamp (static_cast<double> (volumeTarget), -12.0, 12.0);
        if (std::fabs (wantedVolume - volumeDb) < 1e-4)
            volumeDb = wantedVolume;
        else
            volumeDb += (wantedVolume - volumeDb) * volumeCoeff * r;
        levelTarget = std::pow (10.0, (levelCurve (gain) + volumeDb) / 20.0);

        // Base-rate conditioning: the input in volts and the band that drives the feedback.
        for (int i = 0; i < m; ++i)
        {
            const float sample = x[offset + i];
            const double u = std::isfinite (sample) ? sample / voltsScale : 0.0;
            baseInput[static_cast<std::size_t> (i)] = static_cast<float> (u);
            const double h = u - lp720.lowPass (u);
            baseBand[static_cast<std::size_t> (i)] = static_cast<float> (lpFb.lowPass (h));
        }
        const float* ins[] = { baseInput.data(), baseBand.data() };
        float* ups[] = { upInput.data(), upBand.data() };
        oversampler.upsample (ins, 2, m, ups);

        const int steps = m * a;
        for (int j = 0; j < steps; ++j)
        {
            const double w = (j + 1) / static_cast<double> (steps);
            const double resistance = rfPrev + (rfTarget - rfPrev) * w;
            const double current = upBand[static_cast<std::size_t> (j)] / rg;
            double v = vPrev;
            for (int call = 0; call < 4; ++call)
            {
                const double next = solveDiode (current, resistance, v);
                const bool settled = std::fabs (next - v) < 0.001;
                v = next;
                if (settled)
                    break;
            }
            vPrev = v;

            double y = upInput[static_cast<std::size_t> (j)] + v;
            y = y - lp12.lowPass (y);
            y = lp600.lowPass (y);
            y = y + presence * (y - lp1500.lowPass (y));
            const double t = lpTone.lowPass (y);
            if (toneActive)
                y = t + toneGain * (y - t);
            if (topCutActive)
                y = lp8500.lowPass (y);

            auto out = static_cast<float> (y * voltsScale * (levelPrev + (levelTarget - levelPrev) * w));
            constexpr float knee = 0.749894202f, span = 0.0878816247f;
            if (std::fabs (out) > knee)
            {
                const float q = std::min (3.0f, (std::fabs (out) - knee) / span);
                out = std::copysign (knee + span * q * (27.0f + q * q) / (27.0f + 9.0f * q * q), out);
            }
            upInput[static_cast<std::size_t> (j)] = out;
        }

        const float* downIn[] = { upInput.data() };
        float* downOut[] = { x + offset };
        oversampler.downsample (downIn, 1, m, downOut);
        for (int i = 0; i < m; ++i)
            x[offset + i] = std::clamp (x[offset + i], -0.891250908f, 0.891250908f);
    }

    for (auto* f : { &lp720, &lpFb, &lp12, &lp600, &lp1500, &lpTone, &lp8500 })
        if (std::fabs (f->s) < 1e-25)
            f->s = 0.0;
    if (std::fabs (vPrev) < 1e-25)
        vPrev = 0.0;
}
} // namespace kestruneamp
