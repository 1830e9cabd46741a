#include "editions/b/world/HitMask.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::quor
{
HitMask HitMask::fromPicture (int width, int height, std::span<const std::uint8_t> rgba)
{
    HitMask mask;
    if (width < 1 || height < 1 || rgba.size() != std::size_t (width) * std::size_t (height) * 4)
        return mask;
    mask.width = (width + 3) / 4;
    mask.height = (height + 3) / 4;
    mask.alpha.resize (std::size_t (mask.width) * std::size_t (mask.height));
    for (int j = 0; j < mask.height; ++j)
        for (int i = 0; i < mask.width; ++i)
            mask.alpha[std::size_t (j) * std::size_t (mask.width) + std::size_t (i)] = rgba[(std::size_t (4 * j) * std::size_t (width) + std::size_t (4 * i)) * 4 + 3];
    return mask;
}

bool HitMask::seeThrough (float u, float v) const noexcept
{
    if (empty())
        return true;
    const auto cell = [] (float f, int size) {
        const double scaled = std::trunc (static_cast<double> (f) * size);
        return std::isnan (scaled) ? 0 : static_cast<int> (std::clamp (scaled, 0.0, size - 1.0));
    };
    return alpha[std::size_t (cell (v, height)) * std::size_t (width) + std::size_t (cell (u, width))] < 128;
}
} // namespace kestruneamp::quor
