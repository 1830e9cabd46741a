#pragma once

#include "analysis/TunerRing.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

// Test signals for the tuner: steady sines, and plucked strings with decaying partials over a
// quiet noise floor.
namespace tunertest
{
inline double centsBetween (double hz, double referenceHz)
{
    return 1200.0 * std::log2 (hz / referenceHz);
}

inline std::vector<float> sine (double hz, double rate, int count, double amplitude = 0.5, double phase = 0.3)
{
    std::vector<float> out (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hz * i / rate + phase));
    return out;
}

// A plucked string: quiet noise (80 dB below the amplitude, or noiseDb below the note's level at
// the pluck) throughout, and from onset on (rising over the attack, when it has one) twelve partials of
// amplitude 1/k, each decaying faster than the one below; with stiffness B the k-th partial sits at
// k f sqrt (1 + B k^2), so the first, the one a tuner reads, at f sqrt (1 + B).
struct Pluck
{
    double hz = 41.2;
    double rate = 48000.0;
    double stiffness = 0.0;
    double amplitude = 0.3;
    unsigned seed = 1;
    double attackSeconds = 0.0; // a linear rise from the onset
    // A broadband burst at the onset, as a pick or a finger gives, relative to the amplitude: white
    // noise fading over a few milliseconds.
    double attackNoise = 0.0;
    std::optional<double> noiseDb {}; // the noise floor against the note's level at the pluck

    // The frequency of the first partial.
    double firstPartial() const { return hz * std::sqrt (1.0 + stiffness); }

    // The note's RMS level at the pluck.
    double level() const
    {
        double squares = 0.0;
        for (int k = 1; k <= 12 && k * hz * std::sqrt (1.0 + stiffness * k * k) < 0.45 * rate; ++k)
            squares += 0.5 * std::pow (amplitude / k * 0.6, 2.0);
        return std::sqrt (squares);
    }

    std::vector<float> render (int count, int onset) const
    {
        std::vector<float> out (static_cast<std::size_t> (count));
        std::mt19937 random (seed);
        std::normal_distribution<double> noise (0.0, noiseDb ? level() * std::pow (10.0, *noiseDb / 20.0) : amplitude * 1e-4);
        std::uniform_real_distribution<double> phase (0.0, 2.0 * std::numbers::pi);
        for (auto& x : out)
            x = static_cast<float> (noise (random));
        for (int k = 1; k <= 12; ++k)
        {
            const double f = k * hz * std::sqrt (1.0 + stiffness * k * k);
            if (f >= 0.45 * rate)
                break;
            // The fundamental falls 8 dB a second, the partials faster up the series.
            const double dbPerSecond = 8.0 * std::pow (k, 0.8);
            const double decay = std::pow (10.0, -dbPerSecond / 20.0 / rate);
            // A decaying phasor, renewed exactly every 4,096 samples.
            const double w = 2.0 * std::numbers::pi * f / rate;
            const double p = phase (random);
            const double gain = amplitude / k * 0.6;
            const double stepRe = decay * std::cos (w), stepIm = decay * std::sin (w);
            double re = 0.0, im = 0.0;
            for (int i = onset; i < count; ++i)
            {
                if ((i - onset) % 4096 == 0)
                {
                    const double g = gain * std::pow (decay, i - onset);
                    re = g * std::cos (w * (i - onset) + p);
                    im = g * std::sin (w * (i - onset) + p);
                }
                const double rise = attackSeconds > 0.0 ? std::min (1.0, (i - onset) / (attackSeconds * rate)) : 1.0;
                out[static_cast<std::size_t> (i)] += static_cast<float> (rise * im);
                const double nextRe = re * stepRe - im * stepIm;
                im = re * stepIm + im * stepRe;
                re = nextRe;
            }
        }
        std::mt19937 burstRandom (seed + 7919u);
        std::normal_distribution<double> burst (0.0, amplitude * attackNoise);
        for (int i = onset; attackNoise > 0.0 && i < std::min (count, onset + static_cast<int> (0.02 * rate)); ++i)
            out[static_cast<std::size_t> (i)] += static_cast<float> (burst (burstRandom) * std::exp (-(i - onset) / (0.003 * rate)));
        return out;
    }
};

// A pluck of the stiff-string tables: a string of the given stiffness whose first partial lies
// offset cents from the target, over noise 40 dB under the note.
inline Pluck stiffPluck (double target, double offsetCents, double stiffness, double rate, unsigned seed)
{
    Pluck pluck;
    pluck.hz = target * std::pow (2.0, offsetCents / 1200.0) / std::sqrt (1.0 + stiffness);
    pluck.rate = rate;
    pluck.stiffness = stiffness;
    pluck.amplitude = 0.3;
    pluck.seed = seed;
    pluck.attackNoise = 1.0;
    pluck.noiseDb = -40.0;
    return pluck;
}

// Adds mains hum from the first sample on: harmonics 1 to 3 of the mains frequency, equally
// strong, at the given RMS level.
inline void addHum (std::vector<float>& signal, double rate, double mainsHz, double level)
{
    const double amplitude = level * std::sqrt (2.0 / 3.0);
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        double sum = 0.0;
        for (int k = 1; k <= 3; ++k)
            sum += std::sin (2.0 * std::numbers::pi * k * mainsHz * static_cast<double> (i) / rate + 0.7 * k);
        signal[i] += static_cast<float> (amplitude * sum);
    }
}

// Writes samples [from, to) of a signal into the ring in host-sized blocks.
inline void feed (kestruneamp::TunerRing& ring, const std::vector<float>& signal, std::size_t from, std::size_t to, int block = 256)
{
    for (std::size_t i = from; i < to; i += static_cast<std::size_t> (block))
        ring.write (signal.data() + i, static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (block), to - i)));
}
} // namespace tunertest
