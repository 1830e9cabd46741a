#include "Delay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
namespace
{
float flushTiny (float x) noexcept { return std::fabs (x) < 1e-15f ? 0.0f : x; }

// The loop's soft saturation: tanh (1.2 m) / 1.2, so small echoes pass at unit gain and
// repeats at full feedback stay bounded.
float saturate (float m) noexcept
{
    const double s = 1.2 * m;
    const double a = std::fabs (s);
    double t;
    if (a < 0.0625)
    {
        const double s2 = s * s;
        t = s * (1.0 - s2 * (1.0 / 3.0 - s2 * (2.0 / 15.0 - s2 * (17.0 / 315.0 - s2 * (62.0 / 2835.0)))));
    }
    else if (a > 20.0)
    {
        t = s > 0.0 ? 1.0 : -1.0;
    }
    else
    {
        const double magnitude = 1.0 - 2.0 / (std::exp (2.0 * a) + 1.0);
        t = s > 0.0 ? magnitude : -magnitude;
    }
    return static_cast<float> (t * 0.8333333);
}

// One step of a one-pole glide that lands on its target once a step no longer moves it.
double glideToward (double value, double target, double coefficient) noexcept
{
    const double next = value + (target - value) * coefficient;
    return next == value ? target : next;
}

// Linear interpolation at a fractional position behind the write position, wrapped.
float readBehind (const float* line, std::int32_t length, std::int32_t write, double behind) noexcept
{
    double position = write - behind;
    if (position < 0.0)
        position += length;
    auto index = static_cast<std::int32_t> (position);
    const auto frac = static_cast<float> (position - index);
    if (index >= length)
        index -= length;
    const std::int32_t next = index + 1 == length ? 0 : index + 1;
    return line[index] + (line[next] - line[index]) * frac;
}
} // namespace

Delay::Delay()
{
    setTap (0, { 1.0f, 1.0f, 0.0f });
    for (int k = 1; k < DelayTaps::count; ++k)
        setTap (k, { 1.0f, 0.0f, 0.0f });
    updateTail();
}

bool Delay::prepare (double sampleRate, int blockSize, int channelCount)
{
    prepared = false;
    if ((channelCount != 1 && channelCount != 2) || ! (sampleRate >= 1000.0 && sampleRate <= 768000.0))
        return false;

    rate = sampleRate;
    maxBlock = blockSize;
    channels = channelCount;
    mainLength = static_cast<std::int32_t> (std::ceil (6.1 * rate)) + 8;
    offsetLength = static_cast<std::int32_t> (std::ceil (0.031 * rate)) + 8;
    for (int ch = 0; ch < 2; ++ch)
    {
        const bool used = ch < channels;
        mainLines[ch].assign (used ? static_cast<std::size_t> (mainLength) : 0u, 0.0f);
        offsetLines[ch].assign (used ? static_cast<std::size_t> (offsetLength) : 0u, 0.0f);
        loopMemory[ch] = 0.0f;
        channelUsed[ch] = false;
        offsetPrimed[ch] = true;
        smoothedOffset[ch] = 0.0;
    }
    mainWrite = offsetWrite = 0;
    settingsPrimed = false;
    clean = true;

    smoothedDelay = static_cast<float> (rate * timeMs / 1000.0);
    updateCoefficients();
    updateTail();

    fade.prepare (rate);
    tapSet.prepare (std::max (1, static_cast<int> (0.02 * rate + 0.5)));

    shownTimeMs.store (timeMs, std::memory_order_relaxed);
    shownOffsetMs.store (offsetMs, std::memory_order_relaxed);
    showTapTimesAtTarget();
    prepared = true;
    return true;
}

void Delay::updateCoefficients() noexcept
{
    timeGlide = 1.0 - std::exp (-1.0 / (0.15 * rate));
    offsetGlide = 1.0 - std::exp (-1.0 / (0.03 * rate));
    dark = static_cast<float> (1.0 - std::exp (-2.0 * std::numbers::pi * darkHz / rate));
}

void Delay::updateTail() noexcept
{
    // The time for the echo to fall from its tap level to 0.001, plus the offset.
    double t = timeMs / 1000.0;
    const double level = tapSet.summedLevel();
    if (feedback >= 1.0f)
        t = 1000000.0;
    else if (feedback > 0.0f && level > 0.001)
        t *= std::log2 (0.001 / level) / std::log2 (double (feedback)) + 1.0;
    tail.store (static_cast<float> (std::fabs (offsetMs) / 1000.0 + t), std::memory_order_relaxed);
}

void Delay::showTapTimesAtTarget() noexcept
{
    for (int k = 0; k < DelayTaps::count; ++k)
        shownTapMs[k].store (tapSet.tap (k).ratio * timeMs, std::memory_order_relaxed);
}

void Delay::setTap (int k, const Tap& tap) noexcept
{
    if (k < 0 || k >= DelayTaps::count)
        return;
    if (tapSet.set (k, tap))
        updateTail();
    if (! settingsPrimed)
        showTapTimesAtTarget();
}

void Delay::setTime (float ms) noexcept
{
    if (! std::isfinite (ms))
        return;
    timeMs = std::clamp (ms, 1.0f, maxTimeMs);
    updateTail();
    shownTimeMs.store (timeMs, std::memory_order_relaxed);
    if (! settingsPrimed)
        showTapTimesAtTarget();
}

void Delay::setRepeats (float gain) noexcept
{
    if (! std::isfinite (gain))
        return;
    feedback = std::clamp (gain, 0.0f, 1.0f);
    updateTail();
}

void Delay::setDarkFrequency (float hz) noexcept
{
    if (! std::isfinite (hz))
        return;
    darkHz = std::clamp (hz, 1.0f, 100000.0f);
    updateCoefficients();
}

void Delay::setOffset (float ms) noexcept
{
    if (! std::isfinite (ms))
        return;
    offsetMs = std::clamp (ms, -maxOffsetMs, maxOffsetMs);
    shownOffsetMs.store (offsetMs, std::memory_order_relaxed);
    updateTail();
}

void Delay::setMix (float newMix) noexcept
{
    if (std::isfinite (newMix))
        echoMix = std::clamp (newMix, 0.0f, 1.0f);
}

void Delay::clearChannel (int ch) noexcept
{
    std::fill (mainLines[ch].begin(), mainLines[ch].end(), 0.0f);
    std::fill (offsetLines[ch].begin(), offsetLines[ch].end(), 0.0f);
    loopMemory[ch] = 0.0f;
    channelUsed[ch] = false;
    offsetPrimed[ch] = false;
}

void Delay::reset() noexcept
{
    shownTimeMs.store (timeMs, std::memory_order_relaxed);
    shownOffsetMs.store (offsetMs, std::memory_order_relaxed);
    showTapTimesAtTarget();
    if (clean)
        return;
    for (int ch = 0; ch < 2; ++ch)
    {
        std::fill (mainLines[ch].begin(), mainLines[ch].end(), 0.0f);
        std::fill (offsetLines[ch].begin(), offsetLines[ch].end(), 0.0f);
        loopMemory[ch] = 0.0f;
        channelUsed[ch] = false;
    }
    mainWrite = offsetWrite = 0;
    settingsPrimed = false;
    tapSet.unprime();
    clean = true;
}

double Delay::glideDelay (double target) noexcept
{
    smoothedDelay = glideToward (smoothedDelay, target, timeGlide);
    return smoothedDelay;
}

void Delay::showCurrentValues() noexcept
{
    const double toMs = 1000.0 / rate;
    shownTimeMs.store (static_cast<float> (smoothedDelay * toMs), std::memory_order_relaxed);
    shownOffsetMs.store (static_cast<float> ((smoothedOffset[1] - smoothedOffset[0]) * toMs), std::memory_order_relaxed);
    const double longest = mainLength - 4;
    for (int k = 0; k < DelayTaps::count; ++k)
        shownTapMs[k].store (static_cast<float> (std::clamp (tapSet.currentRatio (k) * smoothedDelay, 1.0, longest) * toMs),
                             std::memory_order_relaxed);
}

void Delay::advanceWithoutAudio (int n, bool feedInput, double target) noexcept
{
    const bool settled = tapSet.settled();
    for (int i = 0; i < n && ! (settled && smoothedDelay == target); ++i)
    {
        glideDelay (target);
        if (! settled)
            tapSet.step (timeGlide);
    }
    fade.skip (feedInput, n);
    mainWrite = static_cast<std::int32_t> ((mainWrite + static_cast<std::int64_t> (n)) % mainLength);
    offsetWrite = static_cast<std::int32_t> ((offsetWrite + static_cast<std::int64_t> (n)) % offsetLength);
    peak.store (0.0f, std::memory_order_relaxed);
    showCurrentValues();
}

void Delay::primeSettings (bool feedInput, double target) noexcept
{
    smoothedDelay = target;
    smoothedOffset[0] = offsetMs < 0.0f ? -offsetMs / 1000.0 * rate : 0.0;
    smoothedOffset[1] = offsetMs > 0.0f ? offsetMs / 1000.0 * rate : 0.0;
    offsetPrimed[0] = offsetPrimed[1] = true;
    fade.settle (feedInput);
    tapSet.snapRatios();
    settingsPrimed = true;
}

void Delay::process (float* const* buffers, int c, int n, bool feedInput) noexcept
{
    if (c < 0 || n <= 0 || ! prepared || c > channels || (c >= 1 && buffers == nullptr))
        return;

    const double target = static_cast<float> (timeMs / 1000.0 * rate);
    if (c == 0)
    {
        advanceWithoutAudio (n, feedInput, target);
        return;
    }

    // Going from stereo to mono clears the right channel's lines once.
    for (int ch = c; ch < channels; ++ch)
        if (channelUsed[ch])
            clearChannel (ch);

    if (! settingsPrimed)
        primeSettings (feedInput, target);
    clean = false;
    tapSet.prime (c);
    const bool settled = tapSet.settled();
    const bool shortcut = settled && tapSet.singleTapShortcut (c);

    const double offsetTargets[2] = { offsetMs < 0.0f ? -offsetMs / 1000.0 * rate : 0.0,
                                      offsetMs > 0.0f ? offsetMs / 1000.0 * rate : 0.0 };
    for (int ch = 0; ch < c; ++ch)
    {
        if (! offsetPrimed[ch])
        {
            smoothedOffset[ch] = offsetTargets[ch];
            offsetPrimed[ch] = true;
        }
        channelUsed[ch] = true;
    }

    float inputMax = 0.0f;
    for (int i = 0; i < n; ++i)
        inputMax = std::max (inputMax, std::fabs (buffers[0][i]));
    peak.store (inputMax, std::memory_order_relaxed);

    const double longest = mainLength - 4;
    const double longestOffset = offsetLength - 4;
    const int fadeTarget = fade.target (feedInput);
    struct TapRead
    {
        bool sounding;
        double behind;
    };
    TapRead reads[DelayTaps::count] {};

    for (int i = 0; i < n; ++i)
    {
        const double delaySamples = std::clamp (glideDelay (target), 1.0, longest);
        if (! settled)
            tapSet.step (timeGlide);
        if (! shortcut)
        {
            for (int k = 0; k < DelayTaps::count; ++k)
            {
                const double ratio = tapSet.currentRatio (k);
                reads[k].sounding = tapSet.gain (k, 0) > 0.0f || tapSet.gain (k, 1) > 0.0f;
                reads[k].behind = ratio < 1.0 ? std::clamp (ratio * smoothedDelay, 1.0, longest) : delaySamples;
            }
        }
        fade.position = InputFade::stepped (fade.position, fadeTarget);

        for (int ch = 0; ch < c; ++ch)
        {
            float* line = mainLines[ch].data();
            const float x = buffers[ch][i];
            const float mainRead = readBehind (line, mainLength, mainWrite, delaySamples);

            float echo = mainRead;
            if (! shortcut)
            {
                echo = 0.0f;
                for (int k = 0; k < DelayTaps::count; ++k)
                {
                    const float g = tapSet.gain (k, ch);
                    if (! reads[k].sounding || ! (g > 0.0f))
                        continue;
                    const float r = reads[k].behind == delaySamples ? mainRead : readBehind (line, mainLength, mainWrite, reads[k].behind);
                    echo += g == 1.0f ? r : g * r;
                }
            }

            const float loopInput = fade.weigh (x, fade.position);
            float& m = loopMemory[ch];
            m = flushTiny ((mainRead * feedback + loopInput - m) * dark + m);
            line[mainWrite] = saturate (m);

            double& held = smoothedOffset[ch];
            held = glideToward (held, offsetTargets[ch], offsetGlide);
            if (std::fabs (held) < 1e-15)
                held = 0.0;
            float* offsetLine = offsetLines[ch].data();
            offsetLine[offsetWrite] = echo;
            const float delayed = readBehind (offsetLine, offsetLength, offsetWrite, std::clamp (held, 0.0, longestOffset));
            buffers[ch][i] = x + delayed * echoMix;
        }
        if (++mainWrite == mainLength)
            mainWrite = 0;
        if (++offsetWrite == offsetLength)
            offsetWrite = 0;
    }

    if (! std::isfinite (loopMemory[0]) || ! std::isfinite (loopMemory[1]))
        reset();
    showCurrentValues();
}
} // namespace kestruneamp
