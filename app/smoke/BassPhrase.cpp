#include "BassPhrase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp::firstrun
{
std::vector<float> bassPluck (double hz, double seconds, double rate)
{
    const auto n = static_cast<std::size_t> (std::max (0.0, seconds * rate));
    std::vector<double> sum (n, 0.0);
    constexpr double inharmonicity = 1.0e-4;
    constexpr double pluckPosition = 0.22;   // of the string's length from the bridge
    constexpr double fundamentalDecay = 1.2; // seconds

    for (int k = 1;; ++k)
    {
        const double partialHz = k * hz * std::sqrt (1.0 + inharmonicity * k * k);
        if (partialHz > 10000.0 || partialHz > 0.45 * rate)
            break;
        const double amplitude = std::sin (k * std::numbers::pi * pluckPosition) / std::pow (k, 1.5);
        const double decay = fundamentalDecay / (1.0 + 0.015 * k * k);
        const double step = 2.0 * std::numbers::pi * partialHz / rate;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double> (i) / rate;
            sum[i] += amplitude * std::sin (step * static_cast<double> (i)) * std::exp (-t / decay);
        }
    }

    std::vector<float> pluck (n);
    const double attack = 0.002 * rate;
    for (std::size_t i = 0; i < n; ++i)
        pluck[i] = static_cast<float> (sum[i] * std::min (1.0, static_cast<double> (i) / attack));
    return pluck;
}

std::vector<float> bassLine (const std::vector<double>& notesHz, double noteSeconds, double rate, float peak)
{
    std::vector<float> line;
    for (const double hz : notesHz)
    {
        const auto note = bassPluck (hz, noteSeconds, rate);
        line.insert (line.end(), note.begin(), note.end());
    }

    float loudest = 0.0f;
    for (const float x : line)
        loudest = std::max (loudest, std::abs (x));
    if (loudest > 0.0f)
        for (auto& x : line)
            x *= peak / loudest;
    return line;
}

std::vector<float> bassPhrase (double rate)
{
    return bassLine ({ e1Hz, a1Hz, d2Hz, g2Hz, d2Hz, a1Hz, e1Hz }, 0.6, rate, 0.5f);
}
} // namespace kestruneamp::firstrun
