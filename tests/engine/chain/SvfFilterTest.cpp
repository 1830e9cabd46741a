#include "chain/SvfFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using kestruneamp::SvfFilter;

TEST (SvfFilter, isAButterworthHighPassAtItsCorner)
{
    SvfFilter f;
    f.rate = 48000.0;
    f.channels = 1;
    f.designHighPass (1000.0, SvfFilter::sqrt2);
    double in = 0.0, out = 0.0;
    for (int i = 0; i < 96000; ++i)
    {
        const double x = std::sin (2.0 * std::numbers::pi * 1000.0 * i / 48000.0);
        const double y = f.step (0, x);
        if (i >= 48000)
        {
            in += x * x;
            out += y * y;
        }
    }
    EXPECT_NEAR (10.0 * std::log10 (out / in), -3.0103, 0.01);
}

TEST (SvfFilter, flushesOnlyChannelsWithANonFiniteState)
{
    SvfFilter f;
    f.channels = 3;
    f.s1[0] = std::numeric_limits<float>::infinity();
    f.s2[0] = 0.5f;
    f.s1[1] = 1e30f;
    f.s2[2] = std::numeric_limits<float>::quiet_NaN();
    f.s1[2] = 0.25f;
    f.s1[3] = std::numeric_limits<float>::infinity(); // not in use
    f.flushNonFinite();
    EXPECT_EQ (f.s1[0], 0.0f);
    EXPECT_EQ (f.s2[0], 0.0f);
    EXPECT_EQ (f.s1[1], 1e30f);
    EXPECT_EQ (f.s1[2], 0.0f);
    EXPECT_EQ (f.s2[2], 0.0f);
    EXPECT_TRUE (std::isinf (f.s1[3]));
}
