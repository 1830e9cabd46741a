#include "TailRunner.h"

#include "CookbookBiquad.h"
#include "Delay.h"
#include "FloatTolerance.h"
#include "Reverb.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
// The cookbook high-pass at min(0.45 * rate, 300 Hz), Q 1/sqrt 2: the wet part loses the lows
// that would muddy the bass under it.
Biquad postHighPass (double rate) noexcept
{
    return cookbookBiquad (CookbookShape::highPass, std::min (0.45 * rate, 300.0), butterworthQ, 0.0, rate);
}

void runEngine (Delay& delay, float* const* channels, int c, int n, bool feed) noexcept
{
    delay.process (channels, c, n, feed);
}

void runEngine (Reverb& reverb, float* const* channels, int c, int n, bool feed) noexcept
{
    reverb.render (channels, c, n, feed);
}
} // namespace

void TailRunner::prepare (double rate, int subBlockSize, BlockSwitches delaySwitches, BlockSwitches reverbSwitches)
{
    subBlock = std::max (0, subBlockSize);
    for (auto& d : dry)
        d.assign (static_cast<std::size_t> (subBlock), 0.0f);
    coefficients = rate > 0.0 ? postHighPass (rate) : postHighPass (48000.0);
    startEffect (delay, rate, delaySwitches);
    startEffect (reverb, rate, reverbSwitches);
}

void TailRunner::startEffect (Effect& effect, double rate, BlockSwitches switches) noexcept
{
    effect.active = false;
    effect.presenceLevel = switches.presentAndOn() ? 1.0f : 0.0f;
    effect.presenceStep = rate > 0.0 ? static_cast<float> (1000.0 / (15.0 * rate)) : 1.0f;
    for (auto& p : effect.post)
        p = {};
    effect.history.prepare (rate);
}

double TailRunner::filter (PostFilter& s, double x) const noexcept
{
    const double y = coefficients.b0 * x + s.s1;
    s.s1 = coefficients.b1 * x - coefficients.a1 * y + s.s2;
    s.s2 = coefficients.b2 * x - coefficients.a2 * y;
    return y;
}

void TailRunner::runDelayTails (Delay& engine, BlockSwitches switches, bool mixAboveZero, float* const* channels, int c,
                                int n) noexcept
{
    run (delay, engine, switches, mixAboveZero, channels, c, n);
}

void TailRunner::runReverbTails (Reverb& engine, BlockSwitches switches, bool mixAboveZero, float* const* channels,
                                 int c, int n) noexcept
{
    run (reverb, engine, switches, mixAboveZero, channels, c, n);
}

template <typename Engine>
void TailRunner::run (Effect& effect, Engine& engine, BlockSwitches switches, bool mixAboveZero, float* const* channels,
                      int c, int n) noexcept
{
    if (n < 0)
        return;

    // The presence fade: the level walks toward the block's place in the strip.
    const float target = switches.present ? 1.0f : 0.0f;
    const float oldLevel = effect.presenceLevel;
    float newLevel = oldLevel;
    int steps = 0;
    bool ramping = false;
    if (std::isnan (oldLevel))
    {
        newLevel = target;
    }
    else if (! nearlyEqual (oldLevel, target))
    {
        ramping = true;
        if (n >= 1)
        {
            const double needed = std::ceil (std::fabs (target - oldLevel) / std::max (double (effect.presenceStep), 1e-9));
            steps = static_cast<int> (std::clamp (needed, 1.0, double (n)));
            newLevel = target == 1.0f ? std::min (oldLevel + steps * effect.presenceStep, 1.0f)
                                      : std::max (oldLevel - steps * effect.presenceStep, 0.0f);
        }
    }
    effect.presenceLevel = newLevel;

    if (effect.ready && (target != 0.0f || ramping))
    {
        effect.active = true;
        bool feed = false;
        bool record = false;
        if (switches.present && switches.on)
        {
            // The first call with samples after a reset feeds nothing; the engine fades the input
            // in after. An empty call does not count, or the engine's fade would be skipped.
            feed = ! effect.wasReset;
            if (n >= 1)
                effect.wasReset = false;
            record = mixAboveZero && effect.historyWanted.load (std::memory_order_relaxed) != 0;
        }

        if (channels != nullptr && c >= 1 && subBlock >= 1)
        {
            const int used = std::min (c, 2);
            float* part[2] {};
            for (int done = 0; done < n;)
            {
                const int length = std::min (subBlock, n - done);
                for (int ch = 0; ch < used; ++ch)
                {
                    part[ch] = channels[ch] + done;
                    std::copy_n (part[ch], length, dry[ch].data());
                }
                runEngine (engine, part, used, length, feed);
                for (int i = 0; i < length; ++i)
                {
                    const int j = done + i;
                    const float gain = j < steps ? oldLevel + static_cast<float> (j + 1) * (newLevel - oldLevel) / static_cast<float> (steps)
                                                 : newLevel;
                    float level = 0.0f;
                    for (int ch = 0; ch < used; ++ch)
                    {
                        const float dryValue = dry[ch][static_cast<std::size_t> (i)];
                        const float wet = part[ch][i] - dryValue;
                        const auto y = static_cast<float> (filter (effect.post[ch], wet)) * gain;
                        part[ch][i] = dryValue + y;
                        const float magnitude = std::isfinite (y) ? std::fabs (y) : 0.0f;
                        level = std::max (level, magnitude);
                    }
                    effect.history.advance (level, record);
                }
                done += length;
            }
        }
        else
        {
            runEngine (engine, nullptr, 0, n, feed);
            for (auto& p : effect.post)
                for (int i = 0; i < n && (p.s1 != 0.0 || p.s2 != 0.0); ++i)
                    filter (p, 0.0);
            for (int i = 0; i < n; ++i)
                effect.history.advance (0.0f, record);
        }

        if (newLevel > 0.0f || target == 1.0f)
            return;
    }

    if (effect.active)
    {
        engine.reset();
        for (auto& p : effect.post)
            p = {};
        effect.history.restart();
        effect.active = false;
        effect.wasReset = true;
    }
}
} // namespace kestruneamp
