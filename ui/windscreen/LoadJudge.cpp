#include "windscreen/LoadJudge.h"

namespace kestruneamp::tallowby
{
namespace
{
constexpr float slowMs = 4.0f;
constexpr float calmMs = 3.0f;

float nextScaleUp (float scale, float maxScale)
{
    return juce::jmin (scale < 0.74f ? 0.75f : 1.0f, maxScale);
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
        const bool fifth = slowStreak >= 4;
        ++slowStreak;
        if (fifth)
        {
            const auto text = juce::String (sample, 1) + " ms a frame for 5 s";
            if (scale > 0.76f)
                change = Change { 0.75f, "scale 0.75: " + text };
            else if (scale > 0.51f)
                change = Change { 0.5f, "scale 0.5: " + text };
        }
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
            const bool thirtieth = calmStreak >= 29;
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
} // namespace kestruneamp::tallowby
