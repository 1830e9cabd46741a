#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace kestruneamp::tallowby
{
// Judges once a second whether the windscreen's render scale should step down (1.0, 0.75, 0.5)
// after five slow seconds or back up after thirty calm ones, from that second's frame time. The
// long calm streak keeps the scale from oscillating. Message thread.
class LoadJudge
{
public:
    struct Change
    {
        float scale;
        juce::String message; // for the window menu, e.g. "scale 0.75: 4.5 ms a frame for 5 s"
    };

    // One second's sample in ms (negative: none). The projected cost of a larger scale grows
    // with its square when `squared` (the GPU's cost follows the pixel count), else linearly (the
    // software view's follows the column count). A change resets both streaks.
    std::optional<Change> judge (float sample, bool squared, float scale, float maxScale);

    void reset() noexcept { slowStreak = calmStreak = 0; }

    int slowStreak = 0; // consecutive seconds above 4 ms
    int calmStreak = 0; // consecutive seconds in which the next scale up would stay under 3 ms
};
} // namespace kestruneamp::tallowby
