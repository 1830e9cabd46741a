#include "chain/PeakWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using kestruneamp::PeakWindow;

// Every value's window peak is the plain largest of the last `length` values (zeros before the
// first), for the limiter's windows at 44.1, 48 and 96 kHz and the shortest ones, over random
// magnitudes that run through many segments, and again from a reset in the middle of a segment.
TEST (PeakWindow, givesTheLargestOfTheLastLengthValuesAtEveryStep)
{
    std::mt19937 random (7);
    std::exponential_distribution<float> magnitude (4.0f);
    for (int length : { 1, 2, 3, 177, 193, 385 })
    {
        SCOPED_TRACE (length);
        PeakWindow window;
        window.setLength (length);
        ASSERT_EQ (window.length(), length);
        std::vector<float> taken;
        const int steps = 7 * length + 11;
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int step = 0; step < steps; ++step)
            {
                taken.push_back (magnitude (random));
                const auto from = taken.size() > static_cast<std::size_t> (length) ? taken.end() - length : taken.begin();
                const float plain = *std::max_element (from, taken.end());
                ASSERT_EQ (window.push (taken.back()), plain) << "pass " << pass << ", step " << step;
            }
            window.reset();
            taken.clear();
        }
    }
}
