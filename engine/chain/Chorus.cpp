#include "Chorus.h"

#include "ElementaryFunctions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace kestruneamp
{
namespace
{
// One one-pole step toward the target, snapping once the step is below `snap` or stalls.
double smoothToward (double x, double target, double coefficient, double snap) noexcept
{
    if (x == target)
        return x;
    const double next = target + (x - target) * coefficient;
    return std::fabs (next - x) < snap || next == x ? target : next;
}

double snapToZero (float x) noexcept { return std::fabs (x) < 1e-15f ? 0.0f : x; }
} // namespace

void Chorus::prepare (double sampleRate, int maxBlock, int channels)
{
    fs = sampleRate;
    maxBlockSize = maxBlock;
    channelCount = channels >= 2 ? 2 : 1;

    int size = 64;
    const auto needed = static_cast<int> (std::ceil (35.0 * fs / 1000.0)) + 8;
    while (size < needed)
        size *= 2;
    rings[0].assign (static_cast<std::size_t> (size), 0.0f);
    rings[1].assign (channelCount == 2 ? static_cast<std::size_t> (size) : 0u, 0.0f);
    mask = size - 1;
    longestDelay = size - 4;
    oneMs = fs / 1000.0;

    filter.rate = fs;
    filter.channels = std::min (SvfFilter::maxChannels, std::max (1, 2 * channelCount));
    filter.clear();

    depthCoefficient = std::exp (-1.0 / (0.075 * fs));
    baseDelayCoefficient = std::exp (-1.0 / (0.08 * fs));
    rateCoefficient = std::exp (-1.0 / (0.05 * fs));
    crossoverCoefficient = std::exp (-1.0 / (0.03 * fs));
    mixRampLength = std::max (1, static_cast<int> (0.02 * fs + 0.5));
    fadeLength = std::max (1, static_cast<int> (0.01 * fs + 0.5));
    fadeReciprocal = 1.0f / static_cast<float> (fadeLength);

    depthTarget = current.depthMs * fs / 1000.0;
    baseDelayTarget = current.baseDelayMs * fs / 1000.0;
    ringsDirty = true;
    clear();
    prepared = true;
}

void Chorus::configure (const Settings& s) noexcept
{
    if (std::isfinite (s.depthMs))
        current.depthMs = std::clamp (s.depthMs, 0.0f, 10.0f);
    if (std::isfinite (s.mix))
        current.mix = std::clamp (s.mix, 0.0f, 1.0f);
    if (std::isfinite (s.rateHz))
        current.rateHz = std::clamp (s.rateHz, 0.05f, 10.0f);
    if (std::isfinite (s.crossoverHz))
        current.crossoverHz = std::clamp (s.crossoverHz, 100.0f, 1000.0f);
    if (std::isfinite (s.baseDelayMs))
        current.baseDelayMs = s.baseDelayMs;

    if (current.mix != mixTarget)
    {
        mixTarget = current.mix;
        mixRampLeft = mixRampLength;
        mixStep = (mixTarget - mix) / mixRampLength;
    }
    depthTarget = current.depthMs * fs / 1000.0;
    baseDelayTarget = current.baseDelayMs * fs / 1000.0;
    rateTarget = current.rateHz;
    crossoverTarget = current.crossoverHz;
}

void Chorus::redesignCrossover() noexcept
{
    filter.designHighPass (crossover, SvfFilter::sqrt2);
}

void Chorus::clear() noexcept
{
    if (ringsDirty)
        for (auto& ring : rings)
            std::fill (ring.begin(), ring.end(), 0.0f);
    ringsDirty = false;
    filter.clear();
    fadeCounter[0] = fadeCounter[1] = 0;
    inUse[0] = inUse[1] = false;
    writePosition = 0;
    phase = 0.0;
    mix = mixTarget;
    mixRampLeft = 0;
    depth = depthMiddle = depthTarget;
    baseDelay = baseDelayMiddle = baseDelayTarget;
    rate = rateTarget;
    crossover = crossoverTarget;
    redesignCrossover();
    controlPosition = 0;
    idle = ! (mixTarget > 0.0);
}

void Chorus::resetChannel (int c) noexcept
{
    std::fill (rings[c].begin(), rings[c].end(), 0.0f);
    for (int section = 0; section < 2; ++section)
        filter.s1[2 * c + section] = filter.s2[2 * c + section] = 0.0f;
    fadeCounter[c] = 0;
    inUse[c] = false;
}

void Chorus::cleanFilterStates() noexcept
{
    filter.flushNonFinite();
    for (int k = 0; k < filter.channels; ++k)
    {
        filter.s1[k] = static_cast<float> (snapToZero (filter.s1[k]));
        filter.s2[k] = static_cast<float> (snapToZero (filter.s2[k]));
    }
}

bool Chorus::process (float* const* channels, int c, int n) noexcept
{
    if (c < 0 || n < 0 || ! prepared || c > channelCount)
        return false;
    if (n == 0)
        return true;
    if (c > 0 && channels == nullptr)
        return false;

    if (idle)
    {
        if (! (mixTarget > 0.0))
        {
            controlPosition = (controlPosition + n) % controlSpan;
            return true;
        }
        clear();
    }

    for (int ch = 0; ch < channelCount; ++ch)
    {
        if (ch >= c && inUse[ch])
            resetChannel (ch);
        else if (ch < c)
        {
            inUse[ch] = true;
            ringsDirty = true;
        }
    }

    const double twoPi = 2.0 * std::numbers::pi;
    const double k = oneMs;
    bool goIdle = false;
    int i = 0;
    while (i < n && ! goIdle)
    {
        const int span = std::min (n - i, controlSpan - controlPosition);
        bool crossoverMoved = false;
        int done = 0;
        for (; done < span; ++done)
        {
            if (mixRampLeft > 0)
            {
                --mixRampLeft;
                mix = mixRampLeft == 0 ? mixTarget : mix + mixStep;
            }
            depthMiddle = smoothToward (depthMiddle, depthTarget, depthCoefficient, 1e-9);
            depth = smoothToward (depth, depthMiddle, depthCoefficient, 1e-9);
            baseDelayMiddle = smoothToward (baseDelayMiddle, baseDelayTarget, baseDelayCoefficient, 1e-9);
            baseDelay = smoothToward (baseDelay, baseDelayMiddle, baseDelayCoefficient, 1e-9);
            rate = smoothToward (rate, rateTarget, rateCoefficient, 1e-12);
            const double crossoverBefore = crossover;
            crossover = smoothToward (crossover, crossoverTarget, crossoverCoefficient, 0.001);
            if (crossover != crossoverBefore)
            {
                crossoverMoved = true;
                if (c > 0)
                    redesignCrossover();
            }

            phase += rate / fs;
            if (phase >= 1.0)
                phase -= 1.0;

            if (mixRampLeft == 0 && ! (mixTarget > 0.0))
            {
                goIdle = true; // faded out: the rest of the block is left as it is
                break;
            }
            if (c == 0)
                continue;

            // The depth is softly limited so the delay never comes close to zero.
            const double a = baseDelay - k, b = depth;
            const double overlap = std::max (0.0, k - std::fabs (a - b)) / k;
            const double effective = std::min (a, b) - 0.25 * k * overlap * overlap;
            const double angle = twoPi * phase;

            for (int ch = 0; ch < c; ++ch)
            {
                float* data = channels[ch];
                const float raw = data[i + done];
                double x = std::isfinite (raw) ? raw : 0.0;
                if (fadeCounter[ch] < fadeLength)
                {
                    ++fadeCounter[ch];
                    if (fadeCounter[ch] < fadeLength)
                        x *= fadeCounter[ch] * fadeReciprocal;
                }
                const double h = filter.step (2 * ch + 1, filter.step (2 * ch, x));
                float* ring = rings[ch].data();
                ring[writePosition] = std::isfinite (h) && std::fabs (h) >= 1e-15 ? static_cast<float> (h) : 0.0f;

                if (mix > 0.0)
                {
                    const double lfo = ch == 0 ? fastSin (angle) : fastSin (angle + 0.5 * std::numbers::pi);
                    double d = lfo * effective + baseDelay;
                    d = d < 2.0 ? 2.0 : std::min (d, longestDelay);
                    const auto whole = static_cast<int> (d);
                    const double f = d - whole;
                    const double p1 = ring[(writePosition - whole + 1) & mask];
                    const double p0 = ring[(writePosition - whole) & mask];
                    const double q1 = ring[(writePosition - whole - 1) & mask];
                    const double q2 = ring[(writePosition - whole - 2) & mask];
                    const double c1 = 0.5 * (q1 - p1);
                    const double c2 = p1 - 2.5 * p0 + 2.0 * q1 - 0.5 * q2;
                    const double c3 = 0.5 * (q2 - p1) + 1.5 * (p0 - q1);
                    constexpr double biggest = std::numeric_limits<float>::max();
                    const double wet = std::clamp (((c3 * f + c2) * f + c1) * f + p0, -biggest, biggest);
                    data[i + done] = static_cast<float> (raw + mix * wet);
                }
            }
            writePosition = (writePosition + 1) & mask;
        }

        if (c == 0)
        {
            writePosition = (writePosition + done) & mask;
            if (crossoverMoved)
                redesignCrossover();
        }
        sampleCount += done;
        controlPosition = (controlPosition + done) % controlSpan;
        i += done;
        if (controlPosition == 0 || goIdle)
            cleanFilterStates();
    }

    filter.flushNonFinite();
    if (mixRampLeft == 0 && ! (mixTarget > 0.0))
        idle = true;
    return true;
}

bool ChorusRefresh::apply (Chorus& chorus, float amount, float rateHz, float crossoverHz) noexcept
{
    Chorus::Settings wanted = cache;
    if (std::isfinite (amount))
    {
        wanted.mix = std::min (1.0f, std::max (0.0f, amount));
        wanted.depthMs = 3.0f * wanted.mix;
    }
    wanted.rateHz = rateHz;
    wanted.crossoverHz = crossoverHz;
    wanted.baseDelayMs = 8.0f;

    const auto same = [] (float a, float b) { return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b); };
    if (! (applied && same (wanted.depthMs, cache.depthMs) && same (wanted.mix, cache.mix) && same (wanted.rateHz, cache.rateHz)
           && same (wanted.crossoverHz, cache.crossoverHz) && same (wanted.baseDelayMs, cache.baseDelayMs)))
    {
        chorus.configure (wanted);
        cache = wanted;
        applied = true;
    }
    return amount > 0.0f;
}
} // namespace kestruneamp
