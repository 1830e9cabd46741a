#pragma once

#include <cstdint>

// The integer hash every scene draws its random values from. The shaders carry the same functions
// under the same names (resources/shaders/common: ih.glsl, hcell.glsl, hs.glsl), and the CPU and
// the GPU must agree bit for bit: a world placed on the CPU is drawn by the GPU.
namespace kestruneamp::tallowby
{
// Mixes one 32-bit value (all arithmetic modulo 2^32).
constexpr std::uint32_t ih (std::uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// A hash times 2^-32, rounded to single precision as the GPU's conversion of the integer does
// (the product is exact in double, so one rounding gives the same bits).
constexpr float unitOfHash (std::uint32_t h) noexcept
{
    return static_cast<float> (static_cast<double> (h) * 0x1p-32);
}

// The hash of an integer cell and a seed, from 0 to 1. Negative cells wrap as the shaders'
// conversion to unsigned does.
constexpr float hcell (std::int32_t ix, std::int32_t iy, std::uint32_t seed) noexcept
{
    return unitOfHash (ih ((static_cast<std::uint32_t> (ix) * 0x9E3779B1u) ^ ih ((static_cast<std::uint32_t> (iy) * 0x85EBCA77u) ^ seed)));
}

// The hash of an index and a seed, from 0 to 1.
constexpr float hs (std::uint32_t i, std::uint32_t seed) noexcept
{
    return unitOfHash (ih ((i * 0x9E3779B1u) ^ ih (seed * 0x85EBCA77u)));
}
} // namespace kestruneamp::tallowby
