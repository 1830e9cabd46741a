#pragma once

#include "analysis/TunerRing.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <numbers>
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

// A plucked string: quiet noise (80 dB below the pluck's level) throughout, and from onset on
// (rising over the attack, when it has one) twelve partials of amplitude 1/k, each decaying faster than the one below; with stiffness B the
// k-th partial sits at k f sqrt (1 + B k^2).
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

    std::vector<float> render (int count, int onset) const
    {
        std::vector<float> out (static_cast<std::size_t> (count));
        std::mt19937 random (seed);
        std::normal_distribution<double> noise (0.0, amplitude * 1e-4);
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

// Writes samples [from, to) of a signal into the ring in host-sized blocks.
inline void feed (kestruneamp::TunerRing& ring, const std::vector<float>& signal, std::size_t from, std::size_t to, int block = 256)
{
    for (std::size_t i = from; i < to; i += static_cast<std::size_t> (block))
        ring.write (signal.data() + i, static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (block), to - i)));
}
} // namespace tunertest
