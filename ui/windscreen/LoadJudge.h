#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace kestruneamp::tallowby
{
// Judges once a second whether the windscreen's render scale should step down (1.0, 0.75, 0.5)
// after five slow seconds or back up after thirty calm ones, from that second's frame time. The
// long calm streak keeps the scale from oscillating. Message thread.
//
// On a software renderer the world's frames are drawn by the machine's own cores, beside the
// host's audio: there the judge weighs each frame's wall time against the world's budget (half
// the frame period at the chosen rate, see restAfterFrame) and, when it stays over, lowers the
// render scale first (the pixels are the renderer's work) and only then the rate (60, 30, 15); a
// calm world gets its rate back before its scale.
class LoadJudge
{
public:
    struct Change
    {
        float scale;
        juce::String message; // for the window menu, e.g. "scale 0.75: 4.5 ms a frame for 5 s"
        int rate = 0;         // the frames a second the world is paced to; 0: as it was
    };

    // One second's sample in ms (negative: none). The projected cost of a larger scale grows
    // with its square when `squared` (the GPU's cost follows the pixel count), else linearly (the
    // software view's follows the column count). A change resets both streaks.
    std::optional<Change> judge (float sample, bool squared, float scale, float maxScale);

    // One second's mean wall time of a world frame on a software renderer, in ms (negative: none),
    // at `rate` frames a second (at most `maxRate`, the one asked for). A change resets both streaks.
    std::optional<Change> judgeBudget (float sample, float scale, float maxScale, int rate, int maxRate);

    void reset() noexcept { slowStreak = calmStreak = 0; }

    int slowStreak = 0; // consecutive seconds above 4 ms (over the budget)
    int calmStreak = 0; // consecutive seconds in which the next step up would stay calm
};

// The share of the wall time a world's frames may take at most: the rest of the machine is the
// host's and the audio's.
constexpr double worldShare = 0.5;

// The pause after a world frame that took `busySeconds` of wall time, before the world's next
// frame: a frame late for its rate is followed by a rest that keeps the world within its share,
// so that a world the machine cannot draw at its rate draws as often as that share allows, never
// frame after frame.
double restAfterFrame (double busySeconds) noexcept;
} // namespace kestruneamp::tallowby
