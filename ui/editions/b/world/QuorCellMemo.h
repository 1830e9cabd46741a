#pragma once

#include "windscreen/SceneHash.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The scene's memory of what it decided for the cells of a grid (does a 70 m cell hold a piece of
// hardware, does a 4.5 m cell hold a rock), so a frame only decides the cells it has not seen. An
// open-addressed table sized once for its limit: when it holds more than the limit it is emptied
// before the next cell is added, and emptying it is one counter step, so the frames of a long drive
// allocate nothing. The cells' slots are small; the things the few that hold one are kept apart,
// in a list reserved once for as many as such a memo is expected to hold. A cell's decision is
// deterministic, so emptying changes nothing visible.
// Render thread only.
namespace kestruneamp::quor
{
struct CellKey
{
    std::int64_t column = 0, row = 0;

    bool operator== (const CellKey&) const = default;
};

// What a memo knows of a cell: nothing yet, or its decision, which holds a thing or none.
template <typename Thing>
struct CellLookup
{
    bool known = false;
    const Thing* thing = nullptr; // null when the cell holds nothing (or is not known)
};

template <typename Thing>
class CellMemo
{
public:
    // `expectedThings`: how many of the remembered cells are likely to hold a thing, reserved once.
    CellMemo (std::size_t limitToUse, std::size_t expectedThings) noexcept : limit (limitToUse), reserve (expectedThings) {}

    std::size_t size() const noexcept { return count; }
    std::size_t capacity() const noexcept { return slots.size(); }

    CellLookup<Thing> find (CellKey key) const noexcept
    {
        if (slots.empty())
            return {};
        for (std::size_t i = home (key);; i = (i + 1) & mask())
        {
            const Slot& slot = slots[i];
            if (slot.stamp != stamp)
                return {};
            if (slot.key == key)
                return { true, slot.thing < 0 ? nullptr : &things[static_cast<std::size_t> (slot.thing)] };
        }
    }

    // Remembers the decision of a cell not yet in the memo (the tables are made on first use).
    const Thing* remember (CellKey key, const std::optional<Thing>& decision)
    {
        if (slots.empty())
        {
            std::size_t size = 16;
            while (size < limit + limit / 2 + 2)
                size *= 2;
            slots.resize (size);
            things.reserve (reserve);
        }
        if (count > limit)
            clear();
        std::size_t i = home (key);
        while (slots[i].stamp == stamp)
            i = (i + 1) & mask();
        slots[i].key = key;
        slots[i].stamp = stamp;
        slots[i].thing = -1;
        ++count;
        if (! decision)
            return nullptr;
        slots[i].thing = static_cast<std::int32_t> (things.size());
        things.push_back (*decision);
        return &things.back();
    }

    void clear() noexcept
    {
        count = 0;
        things.clear();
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
        std::int32_t thing = -1;
    };

    std::size_t mask() const noexcept { return slots.size() - 1; }

    std::size_t home (CellKey key) const noexcept
    {
        const auto c = static_cast<std::uint32_t> (key.column), r = static_cast<std::uint32_t> (key.row);
        return tallowby::ih ((c * 0x9E3779B1u) ^ tallowby::ih (r * 0x85EBCA77u)) & mask();
    }

    std::vector<Slot> slots;
    std::vector<Thing> things; // the things of the cells that hold one, in the order decided
    std::uint32_t stamp = 1;
    std::size_t count = 0;
    std::size_t limit;
    std::size_t reserve;
};
} // namespace kestruneamp::quor
