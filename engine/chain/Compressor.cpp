#include "Compressor.h"

#include "CookbookBiquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
namespace
{
struct CharacterTimes
{
    double attack[3]; // "Slow", "Med", "Fast"
    double fastRelease, slowRelease;
};

constexpr CharacterTimes characterTimes[5] = {
    { { 30.0, 15.0, 5.0 }, 80.0, 400.0 },   // Smooth
    { { 30.0, 15.0, 5.0 }, 80.0, 400.0 },   // Punchy
    { { 20.0, 10.0, 5.0 }, 400.0, 2000.0 }, // Opto
    { { 3.0, 1.0, 0.3 }, 50.0, 500.0 },     // FET
    { { 12.0, 6.0, 3.0 }, 250.0, 900.0 },   // Squash
};

double oneMinusExp (double ms, double fs) noexcept
{
    return ms <= 0.0 ? 1.0 : 1.0 - std::exp (-1.0 / (ms * 0.001 * fs));
}

// Moves by at most step, landing exactly on the target (a last step that rounding left a hair
// short lands too, so a 20 ms glide takes 20 ms).
double moveToward (double value, double target, double step) noexcept
{
    if (std::fabs (target - value) <= step * (1.0 + 1e-9))
        return target;
    return value < target ? value + step : value - step;
}
} // namespace

void Compressor::prepare (int maxBlock, double sampleRate)
{
    prepared = false;
    fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    maxBlockSize = maxBlock;
    period = std::max (1, static_cast<int> (std::lround (0.001 * fs)));
    amountStep = 1.0 / (0.02 * fs);
    ratioStep = 8.5 * period * amountStep;
    thresholdStep = 48.0 * period * amountStep;
    blendStep = 1.0 / (0.015 * fs);
    fadeLength = 0.015 * fs;
    startupDelay = 0.075 * fs;
    releaseMeasureCoefficient = 1.0 - std::exp (-1.0 / (0.5 * fs));
    makeUpMemoryCoefficient = 1.0 - std::exp (-1.0 / (0.4 * fs));
    peakDecay = std::exp (-1.0 / (0.15 * fs));

    for (auto* buffer : { &dryCopy, &feedForwardSignal, &highPassed, &characterSignal, &feedForwardTrace, &characterTrace,
                          &historyOutput, &historyWet })
        buffer->assign (static_cast<std::size_t> (std::max (maxBlock, 0)), 0.0f);

    // The detector ignores the lowest notes' sub-bass: a Butterworth high-pass at 30 Hz.
    const auto hp = cookbookBiquad (CookbookShape::highPass, std::min (0.45 * fs, 30.0), butterworthQ, 0.0, fs);
    hpB0 = hp.b0;
    hpB1 = hp.b1;
    hpB2 = hp.b2;
    hpA1 = hp.a1;
    hpA2 = hp.a2;

    character.prepare (fs);
    const bool valid = std::isfinite (sampleRate) && sampleRate > 0.0 && sampleRate <= 3000000.0 && maxBlock > 0;
    if (valid)
        core.prepare (fs);

    restart (0.0);
    prepared = valid;
}

void Compressor::restart (double value) noexcept
{
    thresholdTarget = threshold = 0.0;
    ratioTarget = ratio = 4.0;
    glideStarted = blendStarted = settingsApplied = false;
    amount = blend = blendTarget = 0.0;
    clearAll();
    publishedGainReduction.store (0.0f, std::memory_order_relaxed);
    historyContinuing = false;
    snapAmount (value);
}

void Compressor::snapAmount (double value) noexcept
{
    amount = std::isfinite (value) ? std::clamp (value, 0.0, 1.0) : 0.0;
    if (amount > 0.0)
        active = true;
}

void Compressor::clearAll() noexcept
{
    core.clearState();
    character.clear();
    characterRunning = false;
    hpZ1 = hpZ2 = 0.0;
    releaseMeasure = makeUpMemory = makeUp = dryPeak = 0.0;
    sampleCounter = 0;
    active = false;
}

void Compressor::controlUpdate (int attack, int release, int characterIndex) noexcept
{
    if (glideStarted)
    {
        threshold = moveToward (threshold, thresholdTarget, thresholdStep);
        ratio = moveToward (ratio, ratioTarget, ratioStep);
    }
    else
    {
        threshold = thresholdTarget;
        ratio = ratioTarget;
    }

    const auto& times = characterTimes[characterIndex];
    double r = 0.0;
    if (release == releaseSlow)
        r = 1.0;
    else if (release == releaseAuto)
        r = std::clamp (releaseMeasure / 6.0, 0.0, 1.0);
    releaseMs = times.fastRelease + r * (times.slowRelease - times.fastRelease);
    attackMs = times.attack[attack];

    const bool usesCharacterStage = characterIndex >= opto;
    blendTarget = usesCharacterStage ? 1.0 : 0.0;
    if (! blendStarted)
    {
        blend = blendTarget;
        blendStarted = true;
    }

    if (usesCharacterStage)
    {
        auto& s = character.settings;
        s.rmsDetector = characterIndex == opto;
        s.feedback = characterIndex == opto || characterIndex == squash;
        s.threshold = threshold;
        s.ratio = std::max (ratio, 1.0);
        s.kneeHalfWidth = 4.0;
        s.attackCoefficient = oneMinusExp (attackMs, fs);
        s.releaseCoefficient = oneMinusExp (characterIndex == opto ? 60.0 : releaseMs, fs);
        s.secondReleaseCoefficient = characterIndex == opto ? oneMinusExp (releaseMs, fs) : 0.0;
        s.memoryCoefficient = 1.0 - std::exp (-1.0 / (0.8 * fs));
        s.colourDrive = characterIndex == fet ? 0.16 : characterIndex == squash ? 0.08
                                                                                : 0.0;
        s.darkeningCoefficient = characterIndex == squash ? 1.0 - std::exp (-2.0 * std::numbers::pi * 3000.0 / fs) : 0.0;
    }

    Settings wanted;
    wanted.detectorMode = characterIndex == smooth || characterIndex == opto ? 1 : 0;
    wanted.averageMs = 10.0;
    wanted.curveMode = 0;
    wanted.threshold = threshold;
    wanted.ratio = ratio;
    wanted.knee = 8.0;
    wanted.range = 60.0;
    wanted.attack = attackMs;
    wanted.release = releaseMs;
    wanted.makeUp = 0.0;
    wanted.autoMakeUp = false;
    wanted.lookahead = 0.0;
    const bool moved = ! settingsApplied || std::fabs (wanted.threshold - applied.threshold) >= 1e-9
                       || std::fabs (wanted.ratio - applied.ratio) >= 1e-9 || std::fabs (wanted.attack - applied.attack) >= 1e-9
                       || std::fabs (wanted.release - applied.release) >= 1.0 || wanted.detectorMode != applied.detectorMode;
    if (moved)
    {
        core.applySettings (wanted);
        applied = wanted;
        settingsApplied = true;
        glideStarted = true;
    }

    makeUpAttack = oneMinusExp (attackMs, fs);
    makeUpRelease = oneMinusExp (releaseMs, fs);
    startupDelay = (3.0 * attackMs + 30.0) * 0.001 * fs;
}

void Compressor::process (float* samples, int n, const MixRamp& ramp, int attack, int release, double amountValue,
                          double thresholdDb, double ratioValue, int characterIndex) noexcept
{
    const double target = std::isfinite (amountValue) ? std::clamp (amountValue, 0.0, 1.0) : 0.0;
    if (std::isfinite (thresholdDb))
        thresholdTarget = std::clamp (thresholdDb, -48.0, 0.0);
    if (std::isfinite (ratioValue))
        ratioTarget = std::clamp (ratioValue, 1.5, 10.0);

    if (target == 0.0 && amount == 0.0)
    {
        if (active)
            clearAll();
        publishedGainReduction.store (0.0f, std::memory_order_relaxed);
        historyContinuing = false;
        return;
    }
    if (n < 1 || samples == nullptr || ! prepared || n > maxBlockSize)
        return;

    active = true;
    attack = std::clamp (attack, 0, 2);
    release = std::clamp (release, 0, 2);
    currentCharacter = std::clamp (characterIndex, 0, 4);
    const bool outputEnabled = ramp.to > 0.0f || ramp.ramping;
    const auto size = static_cast<std::size_t> (n);
    std::copy (samples, samples + size, dryCopy.begin());
    std::copy (samples, samples + size, feedForwardSignal.begin());
    std::copy (samples, samples + size, characterSignal.begin());
    const int rampLength = std::clamp (static_cast<int> (ramp.length), 1, n);
    const float rampStep = (ramp.to - ramp.from) / static_cast<float> (rampLength);
    const std::int64_t blockStart = sampleCounter;

    int i = 0;
    while (i < n)
    {
        const auto phase = static_cast<int> (sampleCounter % period);
        if (phase == 0)
            controlUpdate (attack, release, currentCharacter);
        const int end = std::min (n, i + (period - phase));
        runSpan (samples, i, end, ramp, rampStep, rampLength, outputEnabled, target, blockStart);
        sampleCounter += end - i;
        i = end;
    }

    if (outputEnabled)
    {
        publishedGainReduction.store (std::min (feedForwardTrace[size - 1], 0.0f), std::memory_order_relaxed);
        if (history != nullptr)
        {
            const bool rmsLevels = currentCharacter == smooth || currentCharacter == opto;
            history->gather (dryCopy.data(), historyOutput.data(), historyWet.data(), feedForwardTrace.data(), n, rmsLevels,
                             historyContinuing);
        }
        historyContinuing = true;
    }
    else
    {
        publishedGainReduction.store (0.0f, std::memory_order_relaxed);
        historyContinuing = false;
    }
}

void Compressor::runSpan (float* samples, int start, int end, const MixRamp& ramp, float rampStep, int rampLength, bool outputEnabled,
                          double amountTarget, std::int64_t blockStartCounter) noexcept
{
    const int count = end - start;

    // The detector's high-pass keeps the feed-forward signal itself unchanged.
    for (int i = start; i < end; ++i)
    {
        const double x = feedForwardSignal[static_cast<std::size_t> (i)];
        const double y = hpB0 * x + hpZ1;
        hpZ1 = hpB1 * x - hpA1 * y + hpZ2;
        hpZ2 = hpB2 * x - hpA2 * y;
        highPassed[static_cast<std::size_t> (i)] = static_cast<float> (y);
    }
    if (! std::isfinite (hpZ1) || ! std::isfinite (hpZ2))
        hpZ1 = hpZ2 = 0.0;

    const bool runCharacter = blendTarget > 0.0 || blend > 0.0;
    if (runCharacter && ! characterRunning)
        character.start (-core.detector().smoothedGainDb);
    characterRunning = runCharacter;

    core.run (highPassed.data() + start, feedForwardSignal.data() + start, feedForwardTrace.data() + start, count);
    if (runCharacter)
        character.run (highPassed.data() + start, characterSignal.data() + start, characterTrace.data() + start, count);

    for (int i = start; i < end; ++i)
    {
        const auto k = static_cast<std::size_t> (i);
        blend = moveToward (blend, blendTarget, blendStep);
        const double ff = feedForwardSignal[k];
        double out = ff;
        double trace = feedForwardTrace[k];
        if (runCharacter)
        {
            out = ff + (characterSignal[k] - ff) * blend;
            trace = trace + (characterTrace[k] - trace) * blend;
        }
        amount = moveToward (amount, amountTarget, amountStep);

        const double dry = dryCopy[k];
        dryPeak = std::max (dryPeak * peakDecay, std::fabs (dry));
        const double reduction = std::max (-trace, 0.0);
        if (dryPeak > presenceGate)
            makeUpMemory += (reduction - makeUpMemory) * makeUpMemoryCoefficient;
        makeUp += (makeUpMemory - makeUp) * (makeUpMemory > makeUp ? makeUpAttack : makeUpRelease);
        const double wet = out * std::exp (static_cast<float> (makeUp) * 0.11512925f);

        if (outputEnabled)
        {
            const double rampValue = ramp.ramping && i < rampLength ? ramp.from + i * rampStep : ramp.to;
            const double fade = std::clamp ((static_cast<double> (blockStartCounter + i) - startupDelay) / fadeLength, 0.0, 1.0);
            const double w = rampValue * fade * amount;
            samples[i] = static_cast<float> (dry + (wet - dry) * w);
            historyOutput[k] = static_cast<float> (dry + (out - dry) * w);
            historyWet[k] = static_cast<float> (out);
        }
        releaseMeasure += (reduction - releaseMeasure) * releaseMeasureCoefficient;
        feedForwardTrace[k] = static_cast<float> (trace);
    }
}
} // namespace kestruneamp
