#pragma once

#include <cstdint>
#include <initializer_list>

namespace cabir::synth
{
// The model's randomness, seeded from its inputs so that equal records give equal responses.

// The 32-bit integer hash "lowbias32": spreads a counter over the whole word.
constexpr std::uint32_t lowbias32 (std::uint32_t c)
{
    c ^= c >> 16;
    c *= 0x7feb352du;
    c ^= c >> 15;
    c *= 0x846ca68bu;
    c ^= c >> 16;
    return c;
}

// A number as a seed word: llround (v * 1000 + 1000000), its low 32 bits.
std::uint32_t seedWord (double v);

// Words combined like FNV-1a, a whole 32-bit word at a time.
std::uint32_t hashWords (std::initializer_list<std::uint32_t> words);

// Marsaglia's xorshift (13, 17, 5); each value is the advanced state times 2^-31 minus 1,
// in [-1, 1).
struct XorshiftNoise
{
    std::uint32_t state;

    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double> (state) * (1.0 / 2147483648.0) - 1.0;
    }
};
} // namespace cabir::synth
