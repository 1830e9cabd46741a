#pragma once

#include <cstdint>
#include <optional>

namespace vorm
{
// IEEE binary16 bits for a float: round to nearest, ties to even, subnormal results included;
// magnitudes of 2^-25 and below become a signed zero. Empty for a value that is not finite or
// that would round above 65,504 (65,520 and more).
std::optional<std::uint16_t> halfFromFloat (float value) noexcept;

// The float a binary16 value stands for, widened exactly: subnormals, infinities and NaNs
// (with their payload) included.
float floatFromHalf (std::uint16_t bits) noexcept;
} // namespace vorm
