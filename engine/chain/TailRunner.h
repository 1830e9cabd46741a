#pragma once

#include "BlockSwitches.h"
#include "EqSectionDesign.h"
#include "LevelHistory.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
class Delay;
class Reverb;

// How the bass chain runs its time effects. Around the delay and the reverb engines it adds:
// a presence fade (taking a block out of the strip fades its wet output to silence in 15 ms,
// then resets the engine); spill-over (switching a block off only stops its input, so echoes
// and tails ring out); a late start (after a reset the first call feeds the engine nothing and
// the engine's own 5 ms fade brings the input in on the next); a 300 Hz high-pass on the wet
// part only; and a level history of the wet output every 10 ms for the block's picture.
//
// The processor owns one runner for both effects. prepare runs while no audio runs; the run
// calls run on the audio thread and never allocate.
class TailRunner
{
public:
    // Second-order high-pass on one channel's wet part, transposed direct form II in double.
    struct PostFilter
    {
        double s1 = 0.0, s2 = 0.0;
    };

    // The runner's state of one effect.
    struct Effect
    {
        bool ready = false;         // the engine's prepare succeeded; set by the processor's prepare
        bool active = false;        // the engine has run since its last reset; audio thread
        bool wasReset = true;       // reset (or new) and not fed since; audio thread
        float presenceLevel = 1.0f; // gain on the wet part, 0 .. 1; audio thread
        float presenceStep = 1.0f;  // level change per sample
        PostFilter post[2];
        LevelHistory history;
        // Raised by the block's picture while it wants the history; any thread (atomic).
        std::atomic<std::uint8_t> historyWanted { 0 };
    };

    // Preparation: the sub-block size and dry scratch, the post filters' design, the history
    // periods; both effects inactive, each present (presence level 1) when its block is both
    // present and on. The processor sets each effect's ready flag from its engine's prepare.
    void prepare (double rate, int subBlockSize, BlockSwitches delaySwitches, BlockSwitches reverbSwitches);

    // One call of the DELAY or REVERB stage: c channels of n samples in place, or (channels
    // null or c = 0) a host call without audio, in which the engine, the filters and the
    // history only keep time. mixAboveZero: the block's mix parameter is above 0.
    void runDelayTails (Delay& engine, BlockSwitches switches, bool mixAboveZero, float* const* channels, int c,
                        int n) noexcept;
    void runReverbTails (Reverb& engine, BlockSwitches switches, bool mixAboveZero, float* const* channels, int c,
                         int n) noexcept;

    const Biquad& postFilterDesign() const noexcept { return coefficients; }

    Effect delay;
    Effect reverb;

private:
    template <typename Engine>
    void run (Effect& effect, Engine& engine, BlockSwitches switches, bool mixAboveZero, float* const* channels, int c,
              int n) noexcept;

    void startEffect (Effect& effect, double rate, BlockSwitches switches) noexcept;
    double filter (PostFilter& state, double x) const noexcept;

    Biquad coefficients;
    std::int32_t subBlock = 0;
    std::vector<float> dry[2]; // shared by both effects
};
} // namespace kestruneamp
