#pragma once

#include "capture/RigGlides.h"

#include <array>
#include <cstdint>

namespace wendmark::rigplayer
{
// One of the rig player's two model slots as the audio thread sees it: empty (model 0), warming
// (run below prewarm), ready, and possibly parked after two seconds of silence.
struct RigSlot
{
    std::uint64_t model = 0;  // the installed model, 0 none
    std::int64_t run = 0;     // samples played since the install
    std::int64_t prewarm = 0; // samples to play before it may be heard
    bool pending = false;     // a load request for it is outstanding
    bool parked = false;      // silent long enough to stop running
    std::int64_t idle = 0;    // samples counted towards parking
    std::uint64_t requested = 0;
    std::uint64_t failed = 0; // a model whose load failed; not asked for again

    // Back to warming with this model (or, for an unpark, the one it holds).
    void restart (std::uint64_t installed, std::int64_t warmup) noexcept;
};

// The slot state machine of the rig player, once per chunk on the audio thread: moves the mix
// between the two slots towards the wanted captures (at most 0.25 per chunk, and only between
// slots that have warmed up), fades the model signal out while an audible slot cannot play, asks
// for a model only for a slot that cannot be heard, and parks a slot that has been silent with
// the right (or a failed) model for parkHold samples.
class SlotStates
{
public:
    struct Request
    {
        int slot = -1; // -1: none raised in this chunk
        std::uint64_t model = 0;
    };

    struct Step
    {
        SlotMixStep mix; // mix and level before and after, parked states after
        Request request;
        bool changed = false; // the selection changed in this chunk
    };

    // One chunk of n samples with the wanted models and position.
    Step advance (std::uint64_t modelA, std::uint64_t modelB, double position, int n) noexcept;

    // A reset request: both slots, the selection memory, mix, level and the seen parked states.
    void clear() noexcept;
    // The load requested for a slot failed.
    void fail (int slot) noexcept;
    // A stage with this model went live in the slot.
    void install (int slot, std::uint64_t model, std::int64_t warmup) noexcept;

    std::array<RigSlot, 2> slots {};
    std::uint64_t lastA = 0;
    std::uint64_t lastB = 0;
    double lastPosition = 0.0;
    double mix = 0.0;   // 0 slot 0 only, 1 slot 1 only
    double level = 0.0; // the gain of the model signal
    std::array<bool, 2> parkSeen {};
    std::int64_t parkHold = 96000; // samples of silence before a slot parks
};
} // namespace wendmark::rigplayer
