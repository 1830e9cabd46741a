#include "capture/HalfFloat.h"

#include <bit>

namespace vorm
{
std::optional<std::uint16_t> halfFromFloat (float value) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t> (value);
    const auto sign = static_cast<std::uint16_t> ((bits >> 16) & 0x8000u);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;

    if (magnitude >= 0x7F800000u)
        return std::nullopt; // infinity or NaN

    const int exponent = static_cast<int> (magnitude >> 23) - 127;
    if (exponent < -25)
        return sign; // far below half the smallest subnormal

    // The magnitude as an integer count of 2^-24 units (the smallest subnormal) with the bits
    // below that unit kept for rounding. Normal halves have 10 fraction bits above their own
    // unit, which is 2^-24 × 2^(exponent + 14) for exponents from -14 up.
    std::uint32_t mantissa = (magnitude & 0x7FFFFFu) | (exponent >= -126 ? 0x800000u : 0u);
    int shift; // right shift that turns the float mantissa into the half's significand
    std::uint16_t halfExponentField;
    if (exponent < -14)
    {
        shift = 13 + (-14 - exponent); // subnormal: the unit is 2^-24
        halfExponentField = 0;
    }
    else
    {
        shift = 13;
        halfExponentField = static_cast<std::uint16_t> (exponent + 15);
    }

    const std::uint32_t significand = mantissa >> shift;
    const std::uint32_t remainder = mantissa & ((1u << shift) - 1u);
    const std::uint32_t halfway = 1u << (shift - 1);
    std::uint32_t result = significand;
    if (remainder > halfway || (remainder == halfway && (significand & 1u) != 0))
        ++result;

    // Normal halves carry the implicit bit inside significand; fold it into the exponent field.
    std::uint32_t encoded;
    if (halfExponentField == 0)
        encoded = result; // may carry into the smallest normal, which is the right encoding
    else
        encoded = (static_cast<std::uint32_t> (halfExponentField) << 10) + (result - 0x400u);

    if (encoded >= 0x7C00u)
        return std::nullopt; // rounds above 65,504
    return static_cast<std::uint16_t> (sign | encoded);
}
} // namespace vorm
