#pragma once

#include "chain/Biquad.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace wendmark::rigplayer
{
using Biquad = kestruneamp::Biquad;

// The EQ bands of one placement of a unit's tone sections, as the audio thread runs them:
// count sections in use, the rest pass-through.
struct BandSet
{
    static constexpr int maxBands = 24;

    std::int32_t count = 0;
    std::array<Biquad, maxBands> bands {};
};

// Hands band sets from the message thread to the audio thread without a lock: four slots and a
// pending index. The message thread copies a set into a free slot and exchanges its index into
// the pending cell; the audio thread exchanges the cell with -1 and copies what it names. A set
// that was never taken is freed by the post that replaces it, so each posted slot is either
// taken or freed, never both, and at most two are busy at once (one pending, one being copied).
class BandMailbox
{
public:
    static constexpr int slotCount = 4;

    // Message thread. False when all four slots are busy: the set is dropped, and the next
    // change of a control sends a new one.
    bool post (const BandSet& set) noexcept;

    // Audio thread. True with the newest posted set copied into out; false when none waits.
    bool take (BandSet& out) noexcept;

    // Any thread (atomic): the slot index waiting to be taken, -1 for none.
    std::int32_t pendingSlot() const noexcept { return pending.load(); }
    // Any thread (atomic): slots posted and not yet taken or freed.
    int busySlots() const noexcept;

private:
    struct Slot
    {
        BandSet set;                      // message thread while free, audio thread while taken
        std::atomic<bool> busy { false }; // any thread (atomic)
    };

    std::array<Slot, slotCount> slots;
    std::atomic<std::int32_t> pending { -1 }; // any thread (atomic)
};
} // namespace wendmark::rigplayer
