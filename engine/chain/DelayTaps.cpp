#include "DelayTaps.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr float smallestNormal = 1.1754944e-38f;
} // namespace

void DelayTaps::prepare (int length) noexcept
{
    rampLength = std::max (1, length);
    rampStep = 1.0 / rampLength;
    snapRatios();
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 2; ++c)
        {
            gains[k][c] = starts[k][c] = targets[k][c] = 0.0f;
            countdowns[k][c] = 0;
        }
    gainsPrimed = false;
    mono = false;
}

float DelayTaps::targetFor (int k, int channel) const noexcept
{
    if (channel == 1)
        return right[k];
    return mono ? taps[k].level : left[k];
}

void DelayTaps::rampTo (int k, int channel, float target) noexcept
{
    if (target == targets[k][channel])
        return;
    targets[k][channel] = target;
    starts[k][channel] = gains[k][channel];
    countdowns[k][channel] = rampLength;
}

bool DelayTaps::set (int k, const Tap& tap) noexcept
{
    auto& t = taps[k];
    const Tap old = t;
    if (std::isfinite (tap.ratio))
        t.ratio = std::clamp (tap.ratio, smallestNormal, 1.0f);
    if (std::isfinite (tap.level))
    {
        t.level = std::clamp (tap.level, 0.0f, 1.0f);
        if (t.level < 1e-15f)
            t.level = 0.0f;
    }
    if (std::isfinite (tap.pan))
        t.pan = std::clamp (tap.pan, -1.0f, 1.0f);

    if (t.level != old.level || t.pan != old.pan)
    {
        // Constant-power-like pan law: the centre keeps the level on both sides.
        const double norm = std::sqrt (1.0 + double (t.pan) * t.pan);
        left[k] = static_cast<float> (t.level * (1.0 - t.pan) / norm);
        right[k] = static_cast<float> (t.level * (1.0 + t.pan) / norm);
        if (gainsPrimed)
        {
            rampTo (k, 0, targetFor (k, 0));
            rampTo (k, 1, targetFor (k, 1));
        }
    }

    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += std::max (left[i], right[i]);
    if (sum == summed)
        return false;
    summed = sum;
    return true;
}

void DelayTaps::prime (int c) noexcept
{
    if (! gainsPrimed)
    {
        mono = c == 1;
        for (int k = 0; k < count; ++k)
            for (int ch = 0; ch < 2; ++ch)
            {
                gains[k][ch] = starts[k][ch] = targets[k][ch] = targetFor (k, ch);
                countdowns[k][ch] = 0;
            }
        gainsPrimed = true;
        return;
    }
    if ((c == 1) != mono)
    {
        mono = c == 1;
        for (int k = 0; k < count; ++k)
            rampTo (k, 0, targetFor (k, 0));
    }
}

bool DelayTaps::settled() const noexcept
{
    for (int k = 0; k < count; ++k)
        if (ratios[k] != static_cast<double> (taps[k].ratio) || countdowns[k][0] != 0 || countdowns[k][1] != 0)
            return false;
    return true;
}

bool DelayTaps::singleTapShortcut (int c) const noexcept
{
    int fullTaps = 0;
    for (int k = 0; k < count; ++k)
    {
        bool unit = taps[k].ratio == 1.0f;
        bool silent = true;
        for (int ch = 0; ch < c; ++ch)
        {
            unit = unit && gains[k][ch] == 1.0f;
            silent = silent && gains[k][ch] <= 0.0f;
        }
        if (unit)
            ++fullTaps;
        else if (! silent)
            return false;
    }
    return fullTaps == 1;
}

void DelayTaps::step (double glide) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const double target = taps[k].ratio;
        if (gains[k][0] != 0.0f || gains[k][1] != 0.0f)
        {
            const double next = ratios[k] + (target - ratios[k]) * glide;
            ratios[k] = next == ratios[k] ? target : next;
        }
        else
        {
            ratios[k] = target; // a silent tap jumps
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            if (countdowns[k][ch] <= 0)
                continue;
            --countdowns[k][ch];
            float g = targets[k][ch];
            if (countdowns[k][ch] > 0)
                g = static_cast<float> (starts[k][ch]
                                        + (double (targets[k][ch]) - starts[k][ch]) * (rampLength - countdowns[k][ch]) * rampStep);
            gains[k][ch] = std::fabs (g) < smallestNormal ? 0.0f : g;
        }
    }
}

void DelayTaps::snapRatios() noexcept
{
    for (int k = 0; k < count; ++k)
        ratios[k] = taps[k].ratio;
}
} // namespace kestruneamp
