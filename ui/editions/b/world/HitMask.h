#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestruneamp::quor
{
// Where the dashboard picture lets the pointer through to the world: one alpha byte per 4 × 4
// block of the picture. Built once on the message thread and never changed, so `hitTest` may read
// it there while the render thread steps the drive. The drive makes it from the dashboard picture
// of the edition's art sources.
struct HitMask
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;

    bool empty() const noexcept { return alpha.empty(); }

    // From a picture of width × height RGBA pixels (8 bits each, rows from the top). A picture of
    // less than one pixel or of any other byte count gives the empty mask.
    static HitMask fromPicture (int width, int height, std::span<const std::uint8_t> rgba);

    // True where the pointer at (u, v) (fractions from the top left) should reach the world: no
    // mask at all, or a block whose alpha is below 128.
    bool seeThrough (float u, float v) const noexcept;
};
} // namespace kestruneamp::quor
