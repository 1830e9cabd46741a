#include "capture/BandMailbox.h"

namespace wendmark::rigplayer
{
bool BandMailbox::post (const BandSet& set) noexcept
{
    for (int i = 0; i < slotCount; ++i)
    {
        auto& slot = slots[static_cast<std::size_t> (i)];
        if (slot.busy.load (std::memory_order_acquire))
            continue;

        slot.set = set;
        slot.busy.store (true, std::memory_order_relaxed);
        const auto replaced = pending.exchange (i);
        if (replaced >= 0)
            slots[static_cast<std::size_t> (replaced)].busy.store (false, std::memory_order_release);
        return true;
    }
    return false;
}

bool BandMailbox::take (BandSet& out) noexcept
{
    const auto index = pending.exchange (-1);
    if (index < 0)
        return false;

    auto& slot = slots[static_cast<std::size_t> (index)];
    out = slot.set;
    slot.busy.store (false, std::memory_order_release);
    return true;
}

int BandMailbox::busySlots() const noexcept
{
    int busy = 0;
    for (const auto& slot : slots)
        busy += slot.busy.load() ? 1 : 0;
    return busy;
}
} // namespace wendmark::rigplayer
