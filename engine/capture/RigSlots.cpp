#include "capture/RigSlots.h"

#include <algorithm>

namespace wendmark::rigplayer
{
void RigSlot::restart (std::uint64_t installed, std::int64_t warmup) noexcept
{
    model = installed;
    prewarm = std::max<std::int64_t> (warmup, 0);
    run = 0;
    pending = parked = false;
    idle = 0;
    requested = failed = 0;
}

void SlotStates::clear() noexcept
{
    slots = {};
    lastA = lastB = 0;
    lastPosition = 0.0;
    mix = level = 0.0;
    parkSeen = {};
}

void SlotStates::fail (int slot) noexcept
{
    auto& s = slots[static_cast<std::size_t> (slot & 1)];
    s.failed = s.requested;
    s.requested = 0;
    s.pending = false;
}

void SlotStates::install (int slot, std::uint64_t model, std::int64_t warmup) noexcept
{
    slots[static_cast<std::size_t> (slot & 1)].restart (model, warmup);
}

SlotStates::Step SlotStates::advance (std::uint64_t modelA, std::uint64_t modelB, double position, int n) noexcept
{
    Step step;
    auto& s0 = slots[0];
    auto& s1 = slots[1];
    const std::array<std::uint64_t, 2> wanted { modelA, modelB };

    step.changed = modelA != lastA || modelB != lastB || position != lastPosition;
    if (step.changed)
    {
        if (s0.parked)
            s0.restart (s0.model, s0.prewarm);
        if (modelA != lastA)
            s0.failed = 0;
        if (s1.parked)
            s1.restart (s1.model, s1.prewarm);
        if (modelB != lastB)
            s1.failed = 0;
        lastA = modelA;
        lastB = modelB;
        lastPosition = position;
    }

    // Cold: cannot be heard yet. The run counted before this chunk decides warmth.
    std::array<bool, 2> cold {};
    std::array<std::int64_t, 2> runBefore {};
    for (std::size_t i = 0; i < 2; ++i)
    {
        auto& s = slots[i];
        runBefore[i] = s.run;
        const bool blocked = s.parked || s.pending || s.model == 0;
        if (! blocked)
            s.run += n;
        cold[i] = blocked || runBefore[i] < s.prewarm;
    }

    double t = mix;
    if (cold[0] && cold[1])
        t = mix;
    else if (cold[0] != cold[1])
        t = cold[1] ? 0.0 : 1.0;
    else
    {
        const bool holds0 = s0.model == modelA;
        const bool holds1 = s1.model == modelB;
        if (holds0 && holds1)
            t = std::clamp (position, 0.0, 1.0);
        else if (holds0)
            t = 0.0;
        else if (holds1)
            t = 1.0;
        else
            t = mix <= 0.5 ? 0.0 : 1.0;
    }
    const double next = std::clamp (mix + std::clamp (t - mix, -0.25, 0.25), 0.0, 1.0);

    const double w0 = std::max (1.0 - next, 1.0 - mix);
    const double w1 = std::max (next, mix);
    double levelTarget = 1.0;
    if (cold[0] && w0 > 0.0)
        levelTarget = 0.0;
    else if (cold[1])
        levelTarget = w1 > 0.0 ? 0.0 : 1.0;
    const double nextLevel = std::clamp (level + std::clamp (levelTarget - level, -0.25, 0.25), 0.0, 1.0);

    if (! s0.pending && ! s1.pending)
    {
        if (modelA != 0 && s0.model != modelA && 1.0 - next <= 0.0 && modelA != s0.failed)
            step.request = { 0, modelA };
        else if (modelB != 0 && s1.model != modelB && next <= 0.0 && modelB != s1.failed)
            step.request = { 1, modelB };
        if (step.request.slot >= 0)
        {
            auto& s = slots[static_cast<std::size_t> (step.request.slot)];
            s.pending = true;
            s.requested = step.request.model;
        }
    }

    const std::array<double, 2> weight { w0, w1 };
    for (std::size_t i = 0; i < 2; ++i)
    {
        auto& s = slots[i];
        if (step.changed)
        {
            s.idle = 0;
            continue;
        }
        bool idle = ! s.parked && ! s.pending && runBefore[i] >= s.prewarm && s.model != 0 && weight[i] <= 0.0;
        if (wanted[i] != 0 && wanted[i] != s.model)
            idle = idle && wanted[i] == s.failed;
        if (! idle)
        {
            s.idle = 0;
            continue;
        }
        if (parkHold > 0 && s.idle >= parkHold)
            s.parked = true;
        s.idle += n;
    }

    step.mix = { mix, next, level, nextLevel, s0.parked, s1.parked };
    mix = next;
    level = nextLevel;
    return step;
}
} // namespace wendmark::rigplayer
