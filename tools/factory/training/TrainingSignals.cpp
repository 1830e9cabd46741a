#include "TrainingSignals.h"

#include "DeviceSpecs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp::factory
{
std::uint64_t SeededRandom::next()
{
    // splitmix64: one multiply-xorshift chain per number, the same on every platform.
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SeededRandom::uniform() { return static_cast<double> (next() >> 11) * 0x1.0p-53; }

double SeededRandom::uniform (double low, double high) { return low + (high - low) * uniform(); }

double SeededRandom::normal()
{
    // Box-Muller from two uniforms; the first is kept away from 0.
    const double u = 1.0 - uniform();
    const double v = uniform();
    return std::sqrt (-2.0 * std::log (u)) * std::cos (2.0 * std::numbers::pi * v);
}

namespace
{
constexpr double rate = captureRate;

double fromDb (double db) { return std::pow (10.0, db / 20.0); }

void scaleToPeak (std::vector<float>& x, double peakDb)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max (peak, std::abs (v));
    if (peak <= 0.0f)
        return;
    const auto gain = static_cast<float> (fromDb (peakDb) / peak);
    for (float& v : x)
        v *= gain;
}

void append (std::vector<float>& out, const std::vector<float>& part) { out.insert (out.end(), part.begin(), part.end()); }

void appendSilence (std::vector<float>& out, double seconds) { out.resize (out.size() + static_cast<size_t> (seconds * rate), 0.0f); }

// A logarithmic sine sweep from f0 to f1 with 20 ms fades.
std::vector<float> sweep (double f0, double f1, double seconds, double peakDb)
{
    const auto n = static_cast<size_t> (seconds * rate);
    std::vector<float> x (n);
    const double k = std::log (f1 / f0);
    const double fade = 0.02 * rate;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        const double phase = 2.0 * std::numbers::pi * f0 * seconds / k * (std::exp (k * t / seconds) - 1.0);
        const double edge = std::min ({ 1.0, static_cast<double> (i) / fade, static_cast<double> (n - i) / fade });
        x[i] = static_cast<float> (std::sin (phase) * edge);
    }
    scaleToPeak (x, peakDb);
    return x;
}

// Noise through a one-pole low-pass (brightness 0..1: corner from 200 Hz to 12 kHz) with a
// decaying envelope, as a struck, muted string or a slap.
std::vector<float> noiseBurst (double seconds, double brightness, double peakDb, SeededRandom& random)
{
    const auto n = static_cast<size_t> (seconds * rate);
    std::vector<float> x (n);
    const double corner = 200.0 * std::pow (60.0, brightness);
    const double a = std::exp (-2.0 * std::numbers::pi * corner / rate);
    const double decay = std::exp (-1.0 / (random.uniform (0.05, 0.4) * rate));
    double state = 0.0, envelope = 1.0;
    for (size_t i = 0; i < n; ++i)
    {
        state = (1.0 - a) * random.normal() + a * state;
        const double attack = std::min (1.0, static_cast<double> (i) / (0.002 * rate));
        x[i] = static_cast<float> (state * envelope * attack);
        envelope *= decay;
    }
    scaleToPeak (x, peakDb);
    return x;
}

double noteHz (int midi) { return 440.0 * std::pow (2.0, (midi - 69) / 12.0); }

// A phrase of plucks, sweeps and bursts drawn from the seed.
std::vector<float> phrase (std::uint64_t seed, int plucks, int sweeps, int bursts, const std::vector<double>& levels)
{
    SeededRandom random (seed);
    std::vector<float> out;
    for (int i = 0; i < plucks; ++i)
    {
        const int midi = 28 + static_cast<int> (random.uniform() * 28.0); // E1 to G3
        const double level = levels[static_cast<size_t> (i) % levels.size()] + random.uniform (-2.0, 0.0);
        append (out, bassPluck (noteHz (midi), level, random.uniform (0.25, 0.7), random.next()));
        if (random.uniform() < 0.3)
            appendSilence (out, 0.05);
    }
    for (int i = 0; i < sweeps; ++i)
    {
        append (out, sweep (30.0, 8000.0, 0.8, levels[static_cast<size_t> (i + 1) % levels.size()]));
        appendSilence (out, 0.03);
    }
    for (int i = 0; i < bursts; ++i)
    {
        append (out, noiseBurst (random.uniform (0.08, 0.3), random.uniform(), levels[static_cast<size_t> (i + 2) % levels.size()], random));
        appendSilence (out, 0.02);
    }
    return out;
}
} // namespace

std::vector<float> bassPluck (double hz, double peakDb, double seconds, std::uint64_t seed)
{
    SeededRandom random (seed);
    const auto n = static_cast<size_t> (seconds * rate);
    std::vector<float> x (n, 0.0f);
    // Harmonics of a string plucked at pickPoint, the upper ones dying faster, slightly sharp.
    const double pickPoint = random.uniform (0.08, 0.25);
    const double baseDecay = random.uniform (1.5, 4.0);
    const double brightness = random.uniform (0.5, 1.5);
    for (int h = 1; h <= 60 && h * hz < 9000.0; ++h)
    {
        const double f = h * hz * std::sqrt (1.0 + 0.0001 * h * h);
        const double amplitude = std::sin (std::numbers::pi * h * pickPoint) / std::pow (h, 1.0 + 0.5 / brightness);
        const double decay = baseDecay * (1.0 + 0.15 * h * h / brightness);
        const double phase = random.uniform (0.0, 2.0 * std::numbers::pi);
        const double w = 2.0 * std::numbers::pi * f / rate;
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double> (i) / rate;
            x[i] += static_cast<float> (amplitude * std::exp (-decay * t) * std::sin (w * static_cast<double> (i) + phase));
        }
    }
    // A 1 ms attack and a 10 ms release so that the note starts and ends without a click.
    const double attack = 0.001 * rate, release = 0.01 * rate;
    for (size_t i = 0; i < n; ++i)
        x[i] *= static_cast<float> (std::min ({ 1.0, static_cast<double> (i) / attack, static_cast<double> (n - i) / release }));
    scaleToPeak (x, peakDb);
    return x;
}

std::vector<float> trainingSignal()
{
    const std::vector<double> levels { -36.0, -24.0, -18.0, -12.0, -6.0, -1.0 };
    std::vector<float> out;
    append (out, phrase (1, 24, 6, 18, levels));
    append (out, phrase (2, 12, 0, 12, { -30.0, -9.0, -3.0 }));
    return out;
}

std::vector<float> heldOutSignal()
{
    std::vector<float> out;
    append (out, phrase (101, 8, 2, 6, { -30.0, -20.0, -12.0, -6.0, -2.0 }));
    return out;
}
} // namespace kestruneamp::factory
