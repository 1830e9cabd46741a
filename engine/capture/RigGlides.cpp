#include "capture/RigGlides.h"

#include <algorithm>
#include <cmath>

namespace wendmark::rigplayer
{
void GainStep::apply (float* samples, int n) const noexcept
{
    if (unity || n <= 0)
        return;
    const float slope = (to - from) / static_cast<float> (n);
    for (int k = 0; k < n; ++k)
        samples[k] *= from + static_cast<float> (k + 1) * slope;
}

float glideFactor (int n, double sampleRate) noexcept
{
    return std::exp (-static_cast<float> (n) / static_cast<float> (0.01 * sampleRate));
}

GainStep GainGlide::step (float target, int n, double sampleRate) noexcept
{
    const float c = value;
    float next = target + (c - target) * glideFactor (n, sampleRate);
    if (std::abs (next - target) < 1e-30f || next == c)
        next = target;
    value = next;
    return { c, next, c == 1.0f && target == 1.0f };
}

void DelayLine::apply (int channel, float* samples, int n) noexcept
{
    if (n <= 0)
        return;
    auto& past = history[static_cast<std::size_t> (channel)];

    // The history after this chunk: the last 128 inputs, taken before the chunk is overwritten.
    std::array<float, length> next;
    if (n >= length)
    {
        std::copy (samples + n - length, samples + n, next.begin());
    }
    else
    {
        std::copy (past.begin() + n, past.end(), next.begin());
        std::copy (samples, samples + n, next.begin() + (length - n));
    }

    // Input k delayed by d: an earlier sample of this chunk or one of the history. Writing from
    // the end backwards reads only samples not yet overwritten.
    const auto delayed = [&] (int k, std::int32_t d) { return k >= d ? samples[k - d] : past[static_cast<std::size_t> (length - d + k)]; };
    const int rampSamples = std::clamp (rampLen - rampPos, 0, n);
    const std::int32_t d = current;
    if (d > 0)
        for (int k = n - 1; k >= rampSamples; --k)
            samples[k] = delayed (k, d);
    for (int k = rampSamples - 1; k >= 0; --k)
    {
        const float p = delayed (k, previous);
        const float q = delayed (k, current);
        samples[k] = p + static_cast<float> (rampPos + k + 1) / static_cast<float> (rampLen) * (q - p);
    }
    past = next;
}

void DelayLine::advance (int n) noexcept
{
    if (n <= 0)
        return;
    rampPos = std::min (rampLen, rampPos + n);
    if (rampPos == rampLen && rampLen > 0 && current != target)
    {
        previous = current;
        current = target;
        rampPos = 0;
    }
}

void DelayLine::glideTo (std::int32_t delay, std::int32_t rampLength) noexcept
{
    const auto d = std::clamp<std::int32_t> (delay, 0, length);
    target = d;
    if (rampPos >= rampLen && d != current)
    {
        previous = current;
        current = d;
        rampPos = 0;
        rampLen = rampLength;
    }
}

void DelayLine::setNow (std::int32_t delay) noexcept
{
    target = std::clamp<std::int32_t> (delay, 0, length);
    settle();
}

void DelayLine::settle() noexcept
{
    for (auto& past : history)
        past.fill (0.0f);
    current = previous = target;
    rampPos = rampLen = 0;
}

void mixSlots (float* slot0, const float* slot1, int n, const SlotMixStep& step) noexcept
{
    if (n <= 0)
        return;
    const double m0 = step.mixFrom, m1 = step.mixTo;
    if (m0 <= 0.0 && m1 <= 0.0 && step.parked1)
    {
        // slot 0 as it is
    }
    else if (m0 >= 1.0 && m1 >= 1.0 && step.parked0)
    {
        std::copy (slot1, slot1 + n, slot0);
    }
    else
    {
        const double slope = (m1 - m0) / n;
        for (int k = 0; k < n; ++k)
        {
            const auto m = static_cast<float> (m0 + (k + 1) * slope);
            slot0[k] = (1.0f - m) * slot0[k] + m * slot1[k];
        }
    }

    const double l0 = step.levelFrom, l1 = step.levelTo;
    if (l0 < 1.0 || l1 < 1.0)
    {
        const double slope = (l1 - l0) / n;
        for (int k = 0; k < n; ++k)
            slot0[k] *= static_cast<float> (l0 + (k + 1) * slope);
    }
}
} // namespace wendmark::rigplayer
