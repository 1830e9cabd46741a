#include "capture/HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vorm::floatFromHalf;
using vorm::halfFromFloat;

namespace
{
constexpr std::optional<std::uint16_t> refused = std::nullopt;

struct RoundingCase
{
    const char* name;
    float value;
    std::optional<std::uint16_t> half;
};

const float tiny = std::ldexp (1.0f, -25); // half of the smallest subnormal
} // namespace

TEST (HalfFloat, roundsToNearestWithTiesToEvenAcrossTheWholeRange)
{
    const RoundingCase cases[] = {
        { "zero", 0.0f, 0x0000 },
        { "negative zero", -0.0f, 0x8000 },
        { "one", 1.0f, 0x3C00 },
        { "minus two", -2.0f, 0xC000 },
        { "a tenth", 0.1f, 0x2E66 },
        { "tie below one ulp above one goes to even", 1.0f + std::ldexp (1.0f, -11), 0x3C00 },
        { "just above that tie rounds up", 1.0f + std::ldexp (1.0f, -11) + std::ldexp (1.0f, -20), 0x3C01 },
        { "tie above an odd significand goes up to even", 1.0f + 3.0f * std::ldexp (1.0f, -11), 0x3C02 },
        { "largest half", 65504.0f, 0x7BFF },
        { "65519 still rounds to the largest half", 65519.0f, 0x7BFF },
        { "65520 would round to infinity", 65520.0f, refused },
        { "70000 is out of range", 70000.0f, refused },
        { "negative overflow", -70000.0f, refused },
        { "infinity", std::numeric_limits<float>::infinity(), refused },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), refused },
        { "smallest normal", std::ldexp (1.0f, -14), 0x0400 },
        { "tie between the largest subnormal and the smallest normal", std::ldexp (1.0f, -14) - tiny, 0x0400 },
        { "largest subnormal", std::ldexp (1023.0f, -24), 0x03FF },
        { "smallest subnormal", std::ldexp (1.0f, -24), 0x0001 },
        { "one and a half units ties up to two", 3.0f * tiny, 0x0002 },
        { "exactly 2^-25 becomes zero", tiny, 0x0000 },
        { "exactly -2^-25 becomes negative zero", -tiny, 0x8000 },
        { "just above 2^-25 rounds up to the smallest subnormal", std::nextafter (tiny, 1.0f), 0x0001 },
        { "far below becomes zero", 1e-30f, 0x0000 },
        { "a float subnormal becomes negative zero", -1e-40f, 0x8000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (halfFromFloat (c.value), c.half) << c.name;
}

TEST (HalfFloat, widensSpecialValuesExactly)
{
    EXPECT_EQ (floatFromHalf (0x0001), std::ldexp (1.0f, -24));
    EXPECT_EQ (floatFromHalf (0x8001), -std::ldexp (1.0f, -24));
    EXPECT_EQ (floatFromHalf (0x03FF), std::ldexp (1023.0f, -24));
    EXPECT_EQ (floatFromHalf (0x7BFF), 65504.0f);
    EXPECT_EQ (floatFromHalf (0x7C00), std::numeric_limits<float>::infinity());
    EXPECT_EQ (floatFromHalf (0xFC00), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::signbit (floatFromHalf (0x8000)));
    EXPECT_TRUE (std::isnan (floatFromHalf (0x7E00)));
    EXPECT_TRUE (std::isnan (floatFromHalf (0xFD01)));
}

// Every finite binary16 value survives widening and narrowing; every value in between rounds to
// one of its two neighbours, the nearer one.
TEST (HalfFloat, everyFiniteHalfRoundTripsAndMidpointsRoundToANeighbour)
{
    for (std::uint32_t bits = 0; bits < 0x10000; ++bits)
    {
        const auto h = static_cast<std::uint16_t> (bits);
        if ((h & 0x7C00) == 0x7C00)
            continue;
        const float wide = floatFromHalf (h);
        ASSERT_EQ (halfFromFloat (wide), h) << std::hex << bits;

        if ((h & 0x7FFF) == 0x7BFF)
            continue;
        const float next = floatFromHalf (static_cast<std::uint16_t> (h + 1));
        const float quarter = wide + (next - wide) * 0.25f;
        const float threeQuarters = wide + (next - wide) * 0.75f;
        if (quarter != wide)
        {
            ASSERT_EQ (halfFromFloat (quarter), h) << std::hex << bits;
        }
        if (threeQuarters != next)
        {
            ASSERT_EQ (halfFromFloat (threeQuarters), static_cast<std::uint16_t> (h + 1)) << std::hex << bits;
        }
    }
}
