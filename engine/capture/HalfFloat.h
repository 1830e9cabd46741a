#pragma once

#include <bit>
#include <cstdint>
#include <optional>

namespace vorm
{
// IEEE binary16 bits for a float: round to nearest, ties to even, subnormal results included;
// magnitudes of 2^-25 and below become a signed zero. Empty for a value that is not finite or
// that would round above 65,504 (65,520 and more).
std::optional<std::uint16_t> halfFromFloat (float value) noexcept;

// The float a binary16 value stands for, widened exactly: subnormals, infinities and NaNs
// (with their payload) included. Inline, so that loops over payloads vectorise.
inline float floatFromHalf (std::uint16_t half) noexcept
{
    // Normal values and infinities/NaNs move their exponent by adding to the bit pattern;
    // subnormals are their fraction times 2^-24, which a float holds exactly. The cases are
    // chosen by masks, so that no arithmetic touches a NaN's payload and loops vectorise.
    const std::uint32_t bits = half;
    const std::uint32_t exponent = bits & 0x7C00u;
    const std::uint32_t infinityOrNan = 0u - static_cast<std::uint32_t> (exponent == 0x7C00u);
    const std::uint32_t normal = ((bits & 0x7FFFu) << 13) + ((127u - 15u) << 23) + (infinityOrNan & ((128u - 16u) << 23));
    const auto subnormal = std::bit_cast<std::uint32_t> (static_cast<float> (static_cast<std::int32_t> (bits & 0x3FFu)) * 0x1p-24f);
    const std::uint32_t isSubnormal = 0u - static_cast<std::uint32_t> (exponent == 0);
    const std::uint32_t sign = (bits & 0x8000u) << 16;
    return std::bit_cast<float> (sign | (isSubnormal & subnormal) | (~isSubnormal & normal));
}
} // namespace vorm
