#include "LevelMeters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
void LevelMeters::prepareScene (double sampleRate) noexcept
{
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    pole = std::exp (-2.0 * std::numbers::pi * 3000.0 / fs);
    fastCoefficient = 1.0 - std::exp (-1.0 / (0.005 * fs));
    slowCoefficient = 1.0 - std::exp (-1.0 / (0.15 * fs));
    x1 = y1 = 0.0;
    fast = slow = 0.0;
}

float LevelMeters::peak (const float* const* channels, int count, int n) noexcept
{
    float p = 0.0f;
    for (int c = 0; c < count; ++c)
        for (int i = 0; i < n; ++i)
            p = std::max (p, std::fabs (channels[c][i]));
    return p;
}

float LevelMeters::toDb (float level) noexcept
{
    return level > 0.0f ? std::max (20.0f * std::log10 (level), floorDb) : floorDb;
}

void LevelMeters::raise (std::atomic<float>& maximum, float value) noexcept
{
    float stored = maximum.load (std::memory_order_relaxed);
    while (value > stored && ! maximum.compare_exchange_weak (stored, value, std::memory_order_relaxed))
    {
    }
}

float LevelMeters::analyseOnset (const float* samples, int n) noexcept
{
    double largest = 1.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = samples[i];
        y1 = pole * (y1 + x - x1);
        x1 = x;
        const double y2 = y1 * y1;
        fast += (y2 - fast) * fastCoefficient;
        slow += (y2 - slow) * slowCoefficient;
        largest = std::max (largest, fast / std::max (slow, 1e-12));
    }
    return static_cast<float> (largest);
}

void LevelMeters::measureInput (const float* const* channels, int count, int n, bool clear, bool viewLit) noexcept
{
    const float p = clear ? 0.0f : peak (channels, count, n);
    inputLevelDb.exchange (toDb (p));
    if (viewLit)
    {
        const float onset = count >= 1 && n > 0 ? analyseOnset (channels[0], n) : 1.0f;
        raise (sceneInputPeak, p);
        raise (sceneInputOnset, onset);
    }
    if (p > 1.0f)
        inputClipLamp.exchange (true);
}

void LevelMeters::measureGate (float gain, const std::atomic<float>* thresholdDb) noexcept
{
    gateGainDb.exchange (gain > 0.0f ? std::max (20.0f * std::log10 (gain), floorDb) : floorDb);
    if (0.9f > gain && thresholdDb != nullptr
        && inputLevelDb.load (std::memory_order_relaxed) > thresholdDb->load (std::memory_order_relaxed))
        gateCutLamp.exchange (true);
}

void LevelMeters::measureOutput (const float* const* channels, int count, int n) noexcept
{
    if (limiterGainReduction.load (std::memory_order_relaxed) < -0.01f)
        limiterLamp.exchange (true);
    const float q = peak (channels, count, n);
    outputLevelDb.exchange (count > 0 ? toDb (q) : floorDb);
    if (q > 1.0f)
        outputClipLamp.exchange (true);
}
} // namespace kestruneamp
