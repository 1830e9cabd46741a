#include "EnvelopeFilter.h"

#include "ElementaryFunctions.h"
#include "FloatTolerance.h"
#include "TimeConstant.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
namespace
{
constexpr double sqrt2 = 1.414213562373095;

// One glide step; lands on the target once it is within 1e-9 (relative), stalls or fails.
double glide (double current, double target, double coefficient) noexcept
{
    const double next = current + (target - current) * coefficient;
    if (std::fabs (target - next) <= std::max (std::fabs (target), 1.0) * 1e-9 || next == current || std::isnan (next))
        return target;
    return next;
}

int stepToward (int value, int target) noexcept
{
    return value < target ? value + 1 : (value > target ? value - 1 : value);
}
} // namespace

EnvelopeFilter::EnvelopeFilter() noexcept
{
    targets[mixTarget] = 1.0;
    targets[sensitivityTarget] = 6.0;
    targets[keepLowsTarget] = 1.0;
    targets[qTarget] = 4.0;
    targets[directionTarget] = 0.0;
    targets[log2LowTarget] = fastLog2 (150.0);
    targets[log2HighTarget] = fastLog2 (3000.0);
    targets[log2KeepTarget] = fastLog2 (150.0);
    std::copy (std::begin (targets), std::end (targets), std::begin (smoothed));
}

bool EnvelopeFilter::prepare (double sampleRate) noexcept
{
    if (! (sampleRate >= 8000.0 && sampleRate <= 768000.0))
        return false;
    rate = sampleRate;
    preparedChannels = 1;
    for (auto* s : { &keepHighPass, &crossoverLow1, &crossoverLow2, &crossoverHigh1, &crossoverHigh2, &allpass })
    {
        s->rate = rate;
        s->channels = 1;
    }
    n1 = std::max (1, static_cast<int> (std::floor (0.01 * rate + 0.5)));
    n2 = std::max (1, static_cast<int> (std::floor (0.025 * rate + 0.5)));
    n3 = std::max (1, static_cast<int> (std::floor (0.2 * rate + 0.5)));
    highest = 0.45 * rate;
    log2Highest = fastLog2 (highest);
    parameterCoefficient = 1.0 - std::exp (-1.0 / (0.02 * rate));
    cutoffCoefficient = 1.0 - std::exp (-1.0 / (0.004 * rate));
    attackCoefficient = timeConstantCoefficient (attackMs, rate);
    releaseCoefficient = timeConstantCoefficient (releaseMs, rate);
    follower = 0.0f;
    designCrossover (keepHz);
    clearStates();
    designed = false;
    prepared = true;
    return true;
}

void EnvelopeFilter::applySettings (const Settings& s) noexcept
{
    if (std::isfinite (s.sensitivityDb))
        targets[sensitivityTarget] = std::clamp (s.sensitivityDb, -24.0f, 36.0f);

    const float attack = std::isfinite (s.attackMs) ? std::clamp (s.attackMs, 0.1f, 100.0f) : attackMs;
    const float release = std::isfinite (s.releaseMs) ? std::clamp (s.releaseMs, 5.0f, 2000.0f) : releaseMs;
    if (! nearlyEqual (attack, attackMs) || ! nearlyEqual (release, releaseMs))
    {
        attackMs = attack;
        releaseMs = release;
        attackCoefficient = timeConstantCoefficient (attackMs, rate);
        releaseCoefficient = timeConstantCoefficient (releaseMs, rate);
    }

    float low = std::isfinite (s.rangeLowHz) ? std::clamp (s.rangeLowHz, 20.0f, 12000.0f) : rangeLowHz;
    float high = std::isfinite (s.rangeHighHz) ? std::clamp (s.rangeHighHz, 20.0f, 12000.0f) : rangeHighHz;
    if (low > high)
        std::swap (low, high);
    if (! nearlyEqual (low, rangeLowHz) || ! nearlyEqual (high, rangeHighHz))
    {
        rangeLowHz = low;
        rangeHighHz = high;
        targets[log2LowTarget] = fastLog2 (low);
        targets[log2HighTarget] = fastLog2 (high);
    }

    targets[directionTarget] = s.down != 0 ? 1.0 : 0.0;
    lowPassMode = s.bandpass == 0;
    if (std::isfinite (s.resonance))
        targets[qTarget] = std::clamp (s.resonance, 0.5f, 12.0f);
    if (std::isfinite (s.keepLows))
        targets[keepLowsTarget] = std::clamp (s.keepLows, 0.0f, 1.0f);
    if (std::isfinite (s.keepHz))
    {
        const float hz = std::clamp (s.keepHz, 80.0f, 300.0f);
        if (! nearlyEqual (hz, keepHz))
        {
            keepHz = hz;
            targets[log2KeepTarget] = fastLog2 (hz);
        }
    }
    if (std::isfinite (s.mix))
        targets[mixTarget] = std::clamp (s.mix, 0.0f, 1.0f);
}

float EnvelopeFilter::thresholdGain() const noexcept
{
    // 10^(-(sensitivity + 30) / 20): the level at which the sweep starts to move.
    return static_cast<float> (fastExp2 (-(smoothed[sensitivityTarget] + 30.0) / 20.0 * 3.321928094887362));
}

void EnvelopeFilter::updateQ() noexcept
{
    const double q = smoothed[qTarget];
    k = 1.0 / q;
    comp = q > 1.0 ? 1.0 / std::sqrt (q) : 1.0;
}

void EnvelopeFilter::updateFractions() noexcept
{
    const int h = n2 + n3;
    fLP = static_cast<double> (counterA) / n1;
    fAP = static_cast<double> (std::min (counterB, n2)) / n2;
    fBP = static_cast<double> (std::max (0, counterB - h)) / n2;
}

void EnvelopeFilter::designKeep() noexcept
{
    const double f = fastExp2 (smoothed[log2KeepTarget]);
    keepHighPass.design (f, 2.0, 1.0, -2.0, -1.0);
    designCrossover (f);
}

void EnvelopeFilter::designCrossover (double f) noexcept
{
    // Two low-passes and two high-passes in series: a Linkwitz-Riley pair whose sum is an all-pass.
    crossoverHz = f;
    crossoverLow1.design (f, sqrt2, 0.0, 0.0, 1.0);
    crossoverLow2.design (f, sqrt2, 0.0, 0.0, 1.0);
    crossoverHigh1.design (f, sqrt2, 1.0, -sqrt2, -1.0);
    crossoverHigh2.design (f, sqrt2, 1.0, -sqrt2, -1.0);
}

void EnvelopeFilter::designAllpass() noexcept
{
    // During the BP hold phase the all-pass glides from the top of the band down to the
    // crossover, where it matches the crossover's summed phase.
    const double t = static_cast<double> (std::min (n3, std::max (0, counterB - n2))) / n3;
    const double w = (1.0 - std::exp (-4.0 * t)) / (1.0 - std::exp (-4.0));
    const double keep = smoothed[log2KeepTarget];
    const double log2f = keep + (1.0 - w) * std::max (0.0, log2Highest - keep);
    allpass.design (fastExp2 (log2f), sqrt2, 1.0, -2.82842712474619, 0.0);
}

void EnvelopeFilter::designMainFilter() noexcept
{
    cutoff = std::min (highest, fastExp2 (log2Cutoff));
    const double g = fastTan (std::numbers::pi * cutoff / rate);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void EnvelopeFilter::setCutoffForSilence() noexcept
{
    const double low = smoothed[log2LowTarget];
    const double high = smoothed[log2HighTarget];
    log2Cutoff = low + (high - low) * smoothed[directionTarget];
    designMainFilter();
}

void EnvelopeFilter::clearStates() noexcept
{
    follower = 0.0f;
    for (auto* s : { &keepHighPass, &crossoverLow1, &crossoverLow2, &crossoverHigh1, &crossoverHigh2, &allpass })
        s->clear();
    std::fill (std::begin (ic1), std::end (ic1), 0.0f);
    std::fill (std::begin (ic2), std::end (ic2), 0.0f);
    channelActive[0] = channelActive[1] = false;
}

void EnvelopeFilter::applyTargets() noexcept
{
    std::copy (std::begin (targets), std::end (targets), std::begin (smoothed));
    updateQ();
    floorLevel = thresholdGain();
    silent = ! (targets[mixTarget] > 0.0);
    counterA = counterB = 0;
    if (! silent)
    {
        if (lowPassMode)
            counterA = n1;
        else
            counterB = 2 * n2 + n3;
    }
    updateFractions();
    designKeep();
    designAllpass();
    follower = 0.0f;
    setCutoffForSilence();
    cyclePosition = 0;
    designed = true;
}

void EnvelopeFilter::wake() noexcept
{
    // Switched in again: the stage fades in from dry.
    clearStates();
    applyTargets();
    counterA = counterB = 0;
    updateFractions();
    designAllpass();
    smoothed[mixTarget] = 0.0;
    silent = false;
}

void EnvelopeFilter::sleep() noexcept
{
    clearStates();
    designed = false;
    silent = true;
    setCutoffForSilence();
}

bool EnvelopeFilter::controlTick (float level) noexcept
{
    bool changed = false;
    bool qChanged = false, sensitivityChanged = false, keepChanged = false;
    for (int t = 0; t < numTargets; ++t)
    {
        if (smoothed[t] == targets[t])
            continue;
        smoothed[t] = glide (smoothed[t], targets[t], parameterCoefficient);
        changed = true;
        qChanged |= t == qTarget;
        sensitivityChanged |= t == sensitivityTarget;
        keepChanged |= t == log2KeepTarget;
    }
    if (qChanged)
        updateQ();
    if (sensitivityChanged)
        floorLevel = thresholdGain();
    if (keepChanged)
        designKeep();

    // The mode counters: A fades the LP path, B walks the all-pass in, holds while it glides to
    // the crossover and then crossfades to the BP path.
    const int j = 2 * n2 + n3;
    const int h = n2 + n3;
    int kTarget = 0, mTarget = 0;
    if (targets[mixTarget] > 0.0)
    {
        if (lowPassMode)
            kTarget = n1;
        else
        {
            mTarget = j;
            kTarget = counterB < j && counterA == n1 ? n1 : 0;
        }
    }
    const int oldA = counterA, oldB = counterB;
    const bool holding = h < counterB && counterB < j;
    if (mTarget > counterB || counterA == kTarget || holding)
    {
        if (counterB != mTarget)
        {
            counterB = stepToward (counterB, mTarget);
            if (! (h < counterB && counterB < j))
                counterA = stepToward (counterA, kTarget);
        }
        else
        {
            counterA = stepToward (counterA, kTarget);
        }
    }
    else
    {
        counterA = stepToward (counterA, kTarget);
    }
    if (counterA != oldA || counterB != oldB)
    {
        updateFractions();
        changed = true;
    }
    if (counterB != oldB || keepChanged)
        designAllpass();

    const float before = follower;
    const float c = level > follower ? attackCoefficient : releaseCoefficient;
    follower = (follower - level) * c + level;
    changed |= follower != before;

    double amount = 0.0;
    if (follower > floorLevel)
        amount = std::clamp ((6.0205999132796242 * fastLog2 (follower) + smoothed[sensitivityTarget]) / 30.0 + 1.0, 0.0, 1.0);

    const double low = smoothed[log2LowTarget];
    const double high = smoothed[log2HighTarget];
    const double up = low + amount * (high - low);
    const double down = high - amount * (high - low);
    const double target = up + (down - up) * smoothed[directionTarget];
    double next = log2Cutoff + (target - log2Cutoff) * cutoffCoefficient;
    if (std::fabs (target - next) <= std::max (std::fabs (target), 1.0) * 1e-9 || next == log2Cutoff)
        next = target;
    const bool cutoffMoved = next != log2Cutoff;
    log2Cutoff = next;
    if (cutoffMoved || qChanged)
        designMainFilter();
    return changed || cutoffMoved;
}

EnvelopeFilter::MainFilterOutput EnvelopeFilter::runMainFilter (double in, int s) noexcept
{
    const double d = in - ic2[s];
    const double band = a1 * ic1[s] + a2 * d;
    const double low = ic2[s] + a2 * ic1[s] + a3 * d;
    ic1[s] = static_cast<float> (2.0 * band - ic1[s]);
    ic2[s] = static_cast<float> (2.0 * low - ic2[s]);
    return { band, low };
}

float EnvelopeFilter::processSample (float input) noexcept
{
    const bool finite = std::isfinite (input);
    const double x = finite ? input : 0.0;
    const double keep = smoothed[keepLowsTarget];
    const double mix = smoothed[mixTarget];

    // Keep-lows: the part below the split bypasses the sweep.
    const double hp = keepHighPass.process (x, 0);
    const double lows = keep * (x - hp);
    const double u1 = x - lows;

    const double lp = runMainFilter (u1, 0).low;
    const double wetLP = x + ((lp * comp + lows) - x) * mix;
    const double sLP = static_cast<float> (x + (wetLP - x) * fLP);

    const double lo = crossoverLow2.process (crossoverLow1.process (x, 0), 0);
    const double hi = crossoverHigh2.process (crossoverHigh1.process (x, 0), 0);
    const double u2 = (1.0 - keep) * lo + hi;
    const double bp = runMainFilter (u2, 2).band;
    const double sum = lo + hi;
    const double wetBP = keep * lo + bp * comp;
    const double sBP = sum + (wetBP - sum) * mix;

    const double ap = allpass.process (sLP, 0);
    const double sAP = sLP + (ap - sLP) * fAP;
    const auto out = static_cast<float> (sAP + (sBP - sAP) * fBP);
    return finite ? out : input;
}

void EnvelopeFilter::flushStates (bool tinyToo) noexcept
{
    if (! std::isfinite (follower) || (tinyToo && follower < 1e-15f))
        follower = 0.0f;
    for (int s = 0; s < 4; ++s)
        flushStatePair (ic1[s], ic2[s], tinyToo);
    for (auto* section : { &keepHighPass, &crossoverLow1, &crossoverLow2, &crossoverHigh1, &crossoverHigh2, &allpass })
    {
        if (tinyToo)
            section->flushTiny();
        else
            section->flushNonFinite();
    }
}

void EnvelopeFilter::process (float* const* channels, int c, int n, const float* key, bool keyValid) noexcept
{
    if (n <= 0 || ! prepared || c < 0 || c > preparedChannels || (c > 0 && channels == nullptr))
        return;

    for (int ch = c; ch < std::min (preparedChannels, 2); ++ch)
    {
        if (! channelActive[ch])
            continue;
        for (auto* s : { &keepHighPass, &crossoverLow1, &crossoverLow2, &crossoverHigh1, &crossoverHigh2, &allpass })
            s->clearChannel (ch);
        ic1[ch] = ic2[ch] = ic1[ch + 2] = ic2[ch + 2] = 0.0f;
        channelActive[ch] = false;
    }

    if (! designed)
        applyTargets();
    if (silent)
    {
        if (! (targets[mixTarget] > 0.0))
            return;
        wake();
    }
    if (c >= 1)
        channelActive[0] = true;

    const bool useKey = key != nullptr && keyValid;
    float* x = c >= 1 ? channels[0] : nullptr;
    const int startPosition = cyclePosition;
    for (int i = 0; i < n;)
    {
        const int chunk = std::min (n - i, 64 - cyclePosition);
        for (int j = i; j < i + chunk; ++j)
        {
            const float detector = useKey ? key[j] : (x != nullptr ? x[j] : 0.0f);
            const bool changed = controlTick (std::isfinite (detector) ? std::fabs (detector) : 0.0f);
            if (counterA == 0 && counterB == 0 && ! (targets[mixTarget] > 0.0))
            {
                sleep(); // faded out: the rest of the block stays dry
                shownCutoff.store (static_cast<float> (cutoff), std::memory_order_relaxed);
                return;
            }
            if (x != nullptr)
            {
                x[j] = processSample (x[j]);
            }
            else if (! changed && follower == 0.0f)
            {
                // Nothing moves on silence: the rest of the call only passes time.
                cyclePosition = static_cast<int> ((startPosition + static_cast<std::int64_t> (n)) % 64);
                flushStates (false);
                shownCutoff.store (static_cast<float> (cutoff), std::memory_order_relaxed);
                return;
            }
        }
        cyclePosition += chunk;
        i += chunk;
        if (cyclePosition == 64)
        {
            cyclePosition = 0;
            flushStates (true);
        }
    }
    flushStates (false);
    shownCutoff.store (static_cast<float> (cutoff), std::memory_order_relaxed);
}
} // namespace kestruneamp
