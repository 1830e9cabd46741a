#include "chain/ElementaryFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

using namespace kestruneamp;

namespace
{
double ulpDistance (double a, double b)
{
    if (a == b)
        return 0.0;
    const double ulp = std::nextafter (std::fabs (b), std::numeric_limits<double>::infinity()) - std::fabs (b);
    return std::fabs (a - b) / ulp;
}
} // namespace

TEST (ElementaryFunctions, matchTheStandardLibraryAcrossTheirRanges)
{
    // The largest error over a sweep, in units in the last place of the standard result (for
    // results near 0 the sine and tangent are compared absolutely, as the reduction's error is).
    double worstSin = 0.0, worstTan = 0.0, worstExp2 = 0.0, worstLog2 = 0.0;
    for (int i = -200000; i <= 200000; ++i)
    {
        const double x = i * 0.000731 * (1.0 + 1e-3 * (i % 7));
        const double s = std::sin (x);
        worstSin = std::max (worstSin, std::fabs (s) > 1e-3 ? ulpDistance (fastSin (x), s) : 0.0);
        EXPECT_NEAR (fastSin (x), s, 1e-15);

        const double t = std::tan (x);
        if (std::fabs (t) > 1e-3 && std::fabs (t) < 1e6)
            worstTan = std::max (worstTan, ulpDistance (fastTan (x), t));

        const double e = x * 7.0;
        worstExp2 = std::max (worstExp2, ulpDistance (fastExp2 (e), std::exp2 (e)));

        const double l = std::fabs (x) * 1e3 + 1e-300;
        if (std::fabs (std::log2 (l)) > 1e-3)
            worstLog2 = std::max (worstLog2, ulpDistance (fastLog2 (l), std::log2 (l)));
    }
    std::printf ("max error in ulp: sin %.2f, tan %.2f, exp2 %.2f, log2 %.2f\n", worstSin, worstTan, worstExp2, worstLog2);
    EXPECT_LE (worstSin, 4.0);
    EXPECT_LE (worstTan, 8.0);
    EXPECT_LE (worstExp2, 4.0);
    EXPECT_LE (worstLog2, 4.0);
}

TEST (ElementaryFunctions, giveTheDocumentedValuesAtTheEdges)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_LE (ulpDistance (fastSin (std::numbers::pi / 2.0), 1.0), 1.0);
    EXPECT_TRUE (std::isnan (fastSin (16777216.0)));
    EXPECT_TRUE (std::isnan (fastSin (inf)));
    EXPECT_TRUE (std::isnan (fastTan (-16777216.0)));
    EXPECT_LE (ulpDistance (fastTan (std::numbers::pi / 4.0), 1.0), 4.0);

    EXPECT_EQ (fastExp2 (10.0), 1024.0);
    EXPECT_EQ (fastExp2 (1024.0), inf);
    EXPECT_EQ (fastExp2 (-1075.0), 0.0);
    EXPECT_EQ (fastExp2 (-1074.0), std::numeric_limits<double>::denorm_min());
    EXPECT_LE (ulpDistance (fastExp2 (1023.4), std::exp2 (1023.4)), 2.0);
    EXPECT_TRUE (std::isnan (fastExp2 (std::nan (""))));

    EXPECT_EQ (fastLog2 (8.0), 3.0);
    EXPECT_NEAR (fastLog2 (0.001), -9.965784284662087, 1e-14);
    EXPECT_EQ (fastLog2 (0.0), -inf);
    EXPECT_EQ (fastLog2 (inf), inf);
    EXPECT_TRUE (std::isnan (fastLog2 (-1.0)));
    EXPECT_EQ (fastLog2 (std::numeric_limits<double>::denorm_min()), -1074.0);
}
