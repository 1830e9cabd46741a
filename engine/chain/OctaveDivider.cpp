#include "OctaveDivider.h"

#include "ElementaryFunctions.h"
#include "TimeConstant.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
namespace
{
constexpr double sqrt2 = 1.414213562373095;

float flushTiny (float x) noexcept { return std::isfinite (x) && std::fabs (x) >= 1e-15f ? x : 0.0f; }

std::int32_t nearestSamples (double samples) noexcept { return std::max (1, static_cast<int> (std::lround (samples))); }
} // namespace

void OctaveDivider::Ramp::setTarget (float newTarget) noexcept
{
    if (std::bit_cast<std::uint32_t> (newTarget) == std::bit_cast<std::uint32_t> (target))
        return;
    start = value();
    target = newTarget;
    counter = 0;
}

void OctaveDivider::Ramp::setLength (std::int32_t samples) noexcept
{
    length = std::max (1, samples);
    reciprocal = 1.0f / static_cast<float> (length);
}

OctaveDivider::OctaveDivider() noexcept
{
    levelRamp.target = 1.25f;
    log2Tone.target = static_cast<float> (fastLog2 (120.0));
    log2Corner.target = static_cast<float> (fastLog2 (25.0));
    updateThreshold (-50.0f);
}

bool OctaveDivider::prepare (double rate) noexcept
{
    if (! (rate >= 8000.0 && rate <= 768000.0))
        return false;

    for (auto* s : { &analysisHighPass, &analysisLowPass, &voiceLowPass, &voiceHighPass })
    {
        s->rate = rate;
        s->channels = 1;
        s->clear();
    }
    analysisHighPass.design (20.0, sqrt2, 1.0, -sqrt2, -1.0);
    analysisLowPass.design (400.0, sqrt2, 0.0, 0.0, 1.0);
    attackCoefficient = timeConstantCoefficient (attackMs, rate);
    releaseCoefficient = timeConstantCoefficient (releaseMs, rate);
    updateThreshold (thresholdDb);

    g50 = static_cast<float> (1.0 - std::exp (-2.0 * std::numbers::pi * 50.0 / rate));
    d40 = static_cast<float> (std::exp (-1.0 / (0.04 * rate)));
    a10 = static_cast<float> (1.0 - std::exp (-1.0 / (0.01 * rate)));
    a5 = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * rate)));
    pMin = std::max (1, static_cast<int> (std::floor (rate / 480.0)));
    pMax = static_cast<std::int32_t> (std::ceil (rate / 22.0));
    fadeLength = nearestSamples (0.004 * rate);
    fadeStep = 1.0f / static_cast<float> (fadeLength);
    holdLength = nearestSamples (0.05 * rate);
    meanCoefficient = static_cast<float> (1.0 - std::exp (-2.0 * std::numbers::pi * 5.0 / rate));
    followerDecay = static_cast<float> (std::exp (-1.0 / (0.05 * rate)));
    windowLength = std::max (1, (pMax + 1) / 2);

    for (auto* r : { &levelRamp, &log2Tone, &log2Corner })
        r->setLength (nearestSamples (0.02 * rate));
    fadeIn.setLength (nearestSamples (0.01 * rate));
    for (auto* r : { &levelRamp, &fadeIn, &log2Tone, &log2Corner })
        r->settle();

    goIdle();
    started = false;
    prepared = true;
    return true;
}

void OctaveDivider::applySettings (const Settings& s) noexcept
{
    if (std::isfinite (s.level))
        levelRamp.setTarget (std::clamp (s.level, 0.0f, 2.0f));
    if (std::isfinite (s.toneHz))
        log2Tone.setTarget (static_cast<float> (fastLog2 (std::clamp (s.toneHz, 30.0f, 2000.0f))));
    if (std::isfinite (s.cornerHz))
        log2Corner.setTarget (static_cast<float> (fastLog2 (std::clamp (s.cornerHz, 10.0f, 80.0f))));
    if (std::isfinite (s.thresholdDb))
    {
        const float db = std::clamp (s.thresholdDb, -90.0f, -20.0f);
        if (db != thresholdDb)
            updateThreshold (db);
    }
}

void OctaveDivider::updateThreshold (float db) noexcept
{
    thresholdDb = db;
    lin = static_cast<float> (fastExp2 (db / 20.0 * 3.321928094887362));
    halfLin = 0.5f * lin;
    hundredthLin = 0.01f * lin;
}

void OctaveDivider::designVoice() noexcept
{
    voiceLowPass.design (fastExp2 (log2Tone.value()), sqrt2, 0.0, 0.0, 1.0);
    voiceHighPass.design (fastExp2 (log2Corner.value()), sqrt2, 1.0, -sqrt2, -1.0);
}

void OctaveDivider::goIdle() noexcept
{
    for (auto* s : { &analysisHighPass, &analysisLowPass, &voiceLowPass, &voiceHighPass })
        s->clear();
    env = 0.0f;
    t = previousT = positivePeak = negativePeak = periodPeak = amplitude = lastPeriodPeak = 0.0f;
    followerMean = followerPeak = windowPeak = heldWindowPeak = 0.0f;
    trigger = gateOpen = negativeArmed = upFlag = downFlag = false;
    flipFlop = -1.0f;
    sinceCrossing = pMax + 1;
    estimate = timeout = pMax;
    expectedLimit = pMax + 2;
    lastPeriod = previousPeriod = thirdPeriod = confirmedSwings = periodsSeen = 0;
    polarity = windowCounter = fadeCounter = holdCounter = 0;
    crossings = 0;
    locked = false;
    voiceCleared = true;
    fadeIn.start = fadeIn.target = 0.0f;
    fadeIn.settle();
    idle = true;
}

void OctaveDivider::restartTracker (float v) noexcept
{
    // No crossing where the next one was due: the note has ended or lost its period.
    periodsSeen = 0;
    positivePeak = negativePeak = 0.0f;
    trigger = false;
    periodPeak = v;
    negativeArmed = false;
    polarity = 0;
    upFlag = downFlag = false;
    followerPeak = 0.0f;
    lastPeriod = previousPeriod = thirdPeriod = confirmedSwings = 0;
}

bool OctaveDivider::atRest() const noexcept
{
    return env == 0.0f && t == 0.0f && previousT == 0.0f && positivePeak == 0.0f && negativePeak == 0.0f
           && periodPeak == 0.0f && amplitude == 0.0f && lastPeriodPeak == 0.0f && followerMean == 0.0f
           && followerPeak == 0.0f && windowPeak == 0.0f && heldWindowPeak == 0.0f && fadeCounter == 0
           && analysisHighPass.isAtRest() && analysisLowPass.isAtRest() && voiceLowPass.isAtRest()
           && voiceHighPass.isAtRest() && ! levelRamp.running() && ! fadeIn.running() && ! log2Tone.running()
           && ! log2Corner.running();
}

void OctaveDivider::flush() noexcept
{
    for (auto* s : { &analysisHighPass, &analysisLowPass, &voiceLowPass, &voiceHighPass })
        s->flushTiny();
    for (auto* v : { &env, &t, &previousT, &positivePeak, &negativePeak, &periodPeak, &amplitude, &lastPeriodPeak,
                     &followerMean, &followerPeak, &windowPeak, &heldWindowPeak })
        *v = flushTiny (*v);
}

void OctaveDivider::process (float* const* channels, int c, int n) noexcept
{
    if (n <= 0 || ! prepared || c < 0 || c > capacity || (c > 0 && channels == nullptr))
        return;

    if (! started)
    {
        for (auto* r : { &levelRamp, &fadeIn, &log2Tone, &log2Corner })
            r->settle();
        designVoice();
        started = true;
    }

    float* x = c >= 1 ? channels[0] : nullptr;
    for (int i = 0; i < n;)
    {
        if (idle)
        {
            if (levelRamp.settledAt (0.0f))
                break; // the rest of the block stays dry
            idle = false;
            cyclePosition = 0;
            log2Tone.settle();
            log2Corner.settle();
            designVoice();
            fadeIn.start = 0.0f;
            fadeIn.target = 1.0f;
            fadeIn.counter = 0;
        }
        const int chunk = std::min (n - i, 64 - cyclePosition);
        if (x != nullptr)
        {
            const float scale = 1.0f / static_cast<float> (c);
            for (int j = i; j < i + chunk; ++j)
            {
                const float in = std::isfinite (x[j]) ? std::clamp (x[j], -4.0f, 4.0f) : 0.0f;
                x[j] += tick (in * scale);
            }
        }
        else if (! atRest())
        {
            for (int j = 0; j < chunk; ++j)
                tick (0.0f);
        }
        cyclePosition += chunk;
        i += chunk;
        if (cyclePosition == 64)
        {
            cyclePosition = 0;
            if (! idle)
            {
                flush();
                if (levelRamp.settledAt (0.0f))
                    goIdle();
            }
        }
    }
    lockedShown.store (locked ? 1 : 0, std::memory_order_relaxed);
}

float OctaveDivider::tick (float x) noexcept
{
    if (log2Tone.running() || log2Corner.running())
    {
        log2Tone.tick();
        log2Corner.tick();
        designVoice();
    }
    fadeIn.tick();
    levelRamp.tick();
    const float e = x * fadeIn.value();

    // The analysis band (20 .. 400 Hz) that the tracker follows.
    const float y = analysisLowPass.process (analysisHighPass.process (e, 0), 0);
    const float v = std::fabs (y);

    // Level follower on the input: the first swings up and down that start a note.
    followerMean += (e - followerMean) * meanCoefficient;
    const float d = e - followerMean;
    followerPeak = std::fabs (d) > followerPeak ? std::fabs (d) : followerPeak * followerDecay;
    const float h = std::max (0.25f * followerPeak, halfLin);
    if (d > h && polarity < 1)
    {
        polarity = 1;
        upFlag = true;
    }
    else if (d < -h && polarity >= 0)
    {
        polarity = -1;
        downFlag = true;
    }

    // Envelope and the gate with its 50 ms hold.
    env = (env - v) * (v > env ? attackCoefficient : releaseCoefficient) + v;
    if (env >= lin)
    {
        gateOpen = true;
        holdCounter = holdLength;
    }
    else if (gateOpen)
    {
        if (env >= halfLin)
            holdCounter = holdLength;
        else if (holdCounter == 0)
            gateOpen = false;
        else
            --holdCounter;
    }

    t += (y - t) * g50;
    positivePeak = t > positivePeak ? t : positivePeak * d40;
    negativePeak = -t > negativePeak ? -t : negativePeak * d40;
    periodPeak = std::max (periodPeak, v);
    windowPeak = std::max (windowPeak, v);
    if (windowPeak > 0.0f || heldWindowPeak > 0.0f)
    {
        if (++windowCounter >= windowLength)
        {
            heldWindowPeak = windowPeak;
            windowPeak = 0.0f;
            windowCounter = 0;
        }
    }
    const float recentPeak = std::max (windowPeak, heldWindowPeak);

    if (sinceCrossing <= pMax)
    {
        const std::int32_t old = sinceCrossing++;
        if (sinceCrossing == expectedLimit)
            periodPeak = v;
        if (old == timeout)
            restartTracker (v);
    }

    const float lvl = std::max (0.1f * env, hundredthLin);
    const float negativeThreshold = std::max (lvl, 0.88f * negativePeak);

    // Schmitt trigger on the smoothed band: a rising crossing marks a period.
    bool crossing = false;
    float fraction = 1.0f;
    if (trigger)
    {
        if (t < -negativeThreshold)
            trigger = false;
    }
    else
    {
        const float positiveThreshold = std::max (lvl, 0.88f * positivePeak);
        if (t > positiveThreshold && gateOpen && (periodsSeen > 1 || (recentPeak >= lin && upFlag)))
        {
            trigger = true;
            upFlag = false;
            if (sinceCrossing >= pMin)
            {
                crossing = true;
                if (t > previousT)
                    fraction = std::clamp ((t - positiveThreshold) / (t - previousT), 0.0f, 1.0f);
            }
        }
    }

    if (t < -negativeThreshold && gateOpen && ! negativeArmed)
    {
        if (confirmedSwings > 1)
        {
            negativeArmed = true;
        }
        else if (recentPeak >= lin && downFlag)
        {
            negativeArmed = true;
            downFlag = false;
            ++confirmedSwings;
        }
    }
    previousT = t;

    float square = flipFlop;
    float amplitudeTarget = 0.0f;
    const bool late = crossing && sinceCrossing >= expectedLimit;
    if (crossing)
    {
        countCrossing (fraction, square);
        amplitudeTarget = lastPeriodPeak;
    }
    else if (periodsSeen > 0)
    {
        if (periodPeak > lastPeriodPeak)
            lastPeriodPeak = periodPeak;
        amplitudeTarget = lastPeriodPeak;
    }
    else
    {
        lastPeriodPeak = 0.0f;
    }
    if (fadeCounter == 0 || late)
        amplitude = amplitudeTarget;
    else
        amplitude += (amplitudeTarget - amplitude) * (periodsSeen == 0 ? a5 : a10);

    locked = gateOpen && periodsSeen >= 2 && confirmedSwings >= 2 && sinceCrossing <= timeout
             && sinceCrossing < expectedLimit;

    float voice = 0.0f;
    if (fadeCounter > 0 || locked)
    {
        if (voiceCleared)
        {
            // Start the voice filters settled at the level before the step, so it does not click.
            voiceLowPass.ic1[0] = voiceHighPass.ic1[0] = 0.0f;
            voiceLowPass.ic2[0] = voiceHighPass.ic2[0] = -flipFlop * amplitude;
            voiceCleared = false;
        }
        voice = voiceHighPass.process (voiceLowPass.process (square * amplitude, 0), 0);
    }
    else if (! voiceCleared)
    {
        voiceLowPass.clear();
        voiceHighPass.clear();
        voiceCleared = true;
    }

    fadeCounter = locked ? std::min (fadeCounter + 1, fadeLength) : std::max (fadeCounter - 1, 0);
    const float fade = fadeCounter == fadeLength ? 1.0f : static_cast<float> (fadeCounter) * fadeStep;
    return fade * levelRamp.value() * voice;
}

void OctaveDivider::countCrossing (float fraction, float& square) noexcept
{
    if (periodsSeen > 0)
    {
        thirdPeriod = previousPeriod;
        previousPeriod = lastPeriod;
        lastPeriod = sinceCrossing;
        periodsSeen = 2;
    }
    else
    {
        periodsSeen = 1;
    }
    const std::int32_t p = lastPeriod, q = previousPeriod;
    estimate = std::max ({ p, q, thirdPeriod });
    if (p > 0 && q > 0 && 4 * std::abs (p - q) <= std::max (p, q))
    {
        // Two consistent periods: expect the next crossing near the estimate.
        timeout = std::min (2 * estimate, pMax);
        expectedLimit = estimate + estimate / 4 + 1;
    }
    else
    {
        timeout = pMax;
        expectedLimit = pMax + 2;
    }
    sinceCrossing = 0;
    negativeArmed = false;
    ++crossings;
    flipFlop = -flipFlop;
    square = (2.0f * fraction - 1.0f) * flipFlop; // the step falls at the fractional crossing
    lastPeriodPeak = periodPeak;
    periodPeak = 0.0f;
}
} // namespace kestruneamp
