#pragma once

#include "editions/d/walker/WalkerWorld.h"

#include <array>
#include <vector>

namespace kestruneamp::cindral
{
// The mushrooms the renderer draws: per layer a square window of cells reaching 30 % of its width
// ahead of the walker, regathered (CPU only) when its corner cell moves. The renderer uploads the
// three shape arrays after each regathering. The arrays are reserved for the largest window, so
// gathering allocates nothing.
class InstanceWindows
{
public:
    InstanceWindows();

    struct Corner
    {
        int x = 0, z = 0;
        bool operator== (const Corner&) const = default;
    };

    // The corner cell of a layer's window for the walker's place and heading.
    static Corner cornerFor (const WalkerWorld& world, int layer);

    // Regathers the layer when its window is not valid or its corner moved; true when it did, and
    // `shapes` then holds the layer's instances by shape.
    bool refresh (const WalkerWorld& world, int layer);
    const std::array<std::vector<float>, 3>& shapes() const noexcept { return byShape; }

    // Every window counts as moved on the next refresh.
    void invalidate() noexcept { valid.fill (false); }
    bool isValid (int layer) const noexcept { return valid[static_cast<std::size_t> (layer)]; }

    // How often each layer was gathered (for tests and measurements).
    std::array<int, 3> gathers { 0, 0, 0 };

private:
    std::array<bool, 3> valid { false, false, false };
    std::array<Corner, 3> corners {};
    std::array<std::vector<float>, 3> byShape;
};
} // namespace kestruneamp::cindral
