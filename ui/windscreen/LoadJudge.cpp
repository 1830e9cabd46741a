#include "windscreen/LoadJudge.h"

namespace kestruneamp::tallowby
{
namespace
{
constexpr float slowMs = 4.0f;
constexpr float calmMs = 3.0f;
constexpr int lowestRate = 15;
constexpr int slowSeconds = 5, calmSeconds = 30;

float nextScaleUp (float scale, float maxScale)
{
    return juce::jmin (scale < 0.74f ? 0.75f : 1.0f, maxScale);
}

std::optional<float> nextScaleDown (float scale)
{
    if (scale > 0.76f)
        return 0.75f;
    if (scale > 0.51f)
        return 0.5f;
    return std::nullopt;
}

// A frame's budget at a rate in ms: the world's share of the frame period.
float budgetMs (int rate)
{
    return static_cast<float> (1000.0 * worldShare / juce::jmax (rate, 1));
}

juce::String slowText (float sample)
{
    return juce::String (sample, 1) + " ms a frame for " + juce::String (slowSeconds) + " s";
}

juce::String rateText (int rate)
{
    return juce::String (rate) + " frames a second";
}
} // namespace

std::optional<LoadJudge::Change> LoadJudge::judge (float sample, bool squared, float scale, float maxScale)
{
    if (sample < 0.0f)
        return std::nullopt;

    std::optional<Change> change;
    if (sample > slowMs)
    {
        calmStreak = 0;
        const bool fifth = slowStreak >= slowSeconds - 1;
        ++slowStreak;
        if (fifth)
            if (const auto down = nextScaleDown (scale))
                change = Change { *down, "scale " + juce::String (*down, *down < 0.6f ? 1 : 2) + ": " + slowText (sample) };
    }
    else
    {
        slowStreak = 0;
        const float next = nextScaleUp (scale, maxScale);
        float ratio = next / juce::jmax (scale, 0.01f);
        if (squared)
            ratio *= ratio;
        if (next > scale + 0.01f && sample * ratio < calmMs)
        {
            const bool thirtieth = calmStreak >= calmSeconds - 1;
            ++calmStreak;
            if (thirtieth && scale + 0.01f < next)
                change = Change { next, "scale " + juce::String (next, 2) + ": calm again" };
        }
        else
        {
            calmStreak = 0;
        }
    }

    if (change)
        reset();
    return change;
}

std::optional<LoadJudge::Change> LoadJudge::judgeBudget (float sample, float scale, float maxScale, int rate, int maxRate)
{
    if (sample < 0.0f)
        return std::nullopt;

    std::optional<Change> change;
    if (sample > budgetMs (rate))
    {
        calmStreak = 0;
        const bool fifth = slowStreak >= slowSeconds - 1;
        ++slowStreak;
        if (fifth)
        {
            if (const auto down = nextScaleDown (scale))
                change = Change { *down, "scale " + juce::String (*down, *down < 0.6f ? 1 : 2) + ": " + slowText (sample), rate };
            else if (rate / 2 >= lowestRate)
                change = Change { scale, rateText (rate / 2) + ": " + slowText (sample), rate / 2 };
        }
    }
    else
    {
        slowStreak = 0;
        // The rate comes back first, at the same cost a frame; then the scale, whose frames cost
        // more with its square.
        std::optional<Change> up;
        float projected = sample, budget = budgetMs (rate);
        if (rate < maxRate)
        {
            const int next = juce::jmin (rate * 2, maxRate);
            budget = budgetMs (next);
            up = Change { scale, rateText (next) + ": calm again", next };
        }
        else if (const float next = nextScaleUp (scale, maxScale); next > scale + 0.01f)
        {
            const float ratio = next / juce::jmax (scale, 0.01f);
            projected = sample * ratio * ratio;
            up = Change { next, "scale " + juce::String (next, 2) + ": calm again", rate };
        }
        if (up && projected < budget * calmMs / slowMs)
        {
            const bool thirtieth = calmStreak >= calmSeconds - 1;
            ++calmStreak;
            if (thirtieth)
                change = up;
        }
        else
        {
            calmStreak = 0;
        }
    }

    if (change)
        reset();
    return change;
}

double restAfterFrame (double busySeconds) noexcept
{
    return busySeconds > 0.0 ? busySeconds * (1.0 - worldShare) / worldShare : 0.0;
}
} // namespace kestruneamp::tallowby
