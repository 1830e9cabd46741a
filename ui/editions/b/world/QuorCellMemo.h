#pragma once

#include "windscreen/SceneHash.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The scene's memory of what it decided for the cells of a grid (does a 70 m cell hold a piece of
// hardware, does a 4.5 m cell hold a rock), so a frame only decides the cells it has not seen. An
// open-addressed table sized once for its limit: when it holds more than the limit it is emptied
// before the next cell is added, and emptying it is one counter step, so the frames of a long drive
// allocate nothing. A cell's decision is deterministic, so emptying changes nothing visible.
// Render thread only.
namespace kestruneamp::quor
{
struct CellKey
{
    std::int64_t column = 0, row = 0;

    bool operator== (const CellKey&) const = default;
};

template <typename Decision>
class CellMemo
{
public:
    explicit CellMemo (std::size_t limitToUse) noexcept : limit (limitToUse) {}

    std::size_t size() const noexcept { return count; }
    std::size_t capacity() const noexcept { return slots.size(); }

    const Decision* find (CellKey key) const noexcept
    {
        if (slots.empty())
            return nullptr;
        for (std::size_t i = home (key);; i = (i + 1) & mask())
        {
            const Slot& slot = slots[i];
            if (slot.stamp != stamp)
                return nullptr;
            if (slot.key == key)
                return &slot.decision;
        }
    }

    // Remembers the decision of a cell not yet in the memo (the table is made on first use).
    const Decision& remember (CellKey key, const Decision& decision)
    {
        if (slots.empty())
        {
            std::size_t size = 16;
            while (size < limit + limit / 2 + 2)
                size *= 2;
            slots.resize (size);
        }
        if (count > limit)
            clear();
        std::size_t i = home (key);
        while (slots[i].stamp == stamp)
            i = (i + 1) & mask();
        slots[i].key = key;
        slots[i].stamp = stamp;
        slots[i].decision = decision;
        ++count;
        return slots[i].decision;
    }

    void clear() noexcept
    {
        count = 0;
        if (++stamp == 0)
        {
            for (auto& slot : slots)
                slot.stamp = 0;
            stamp = 1;
        }
    }

private:
    struct Slot
    {
        CellKey key;
        std::uint32_t stamp = 0;
        Decision decision {};
    };

    std::size_t mask() const noexcept { return slots.size() - 1; }

    std::size_t home (CellKey key) const noexcept
    {
        const auto c = static_cast<std::uint32_t> (key.column), r = static_cast<std::uint32_t> (key.row);
        return tallowby::ih ((c * 0x9E3779B1u) ^ tallowby::ih (r * 0x85EBCA77u)) & mask();
    }

    std::vector<Slot> slots;
    std::uint32_t stamp = 1;
    std::size_t count = 0;
    std::size_t limit;
};
} // namespace kestruneamp::quor
