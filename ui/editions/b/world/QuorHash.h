#pragma once

#include "windscreen/SceneHash.h"

#include <cmath>
#include <cstdint>

// The generation's hashes of whole numbers that the world keeps as doubles.
namespace kestruneamp::quor
{
// A whole number taken modulo 2^32, as the shaders' conversion to unsigned does.
inline std::uint32_t wrapWhole (double n) noexcept
{
    if (! std::isfinite (n))
        return 0;
    return static_cast<std::uint32_t> (static_cast<std::int64_t> (std::fmod (std::trunc (n), 4294967296.0)));
}

// The stream hash h(n, s): one value in [0, 1) of a whole number n in the stream s.
inline double streamHash (double n, std::uint32_t stream) noexcept
{
    return tallowby::unitOfHash (tallowby::ih ((wrapWhole (n) * 0x9E3779B1u) ^ stream));
}

// The cell hash of two whole numbers.
inline double cellHash (double column, double row, std::uint32_t seed) noexcept
{
    return tallowby::hcell (static_cast<std::int32_t> (wrapWhole (column)), static_cast<std::int32_t> (wrapWhole (row)), seed);
}
} // namespace kestruneamp::quor
