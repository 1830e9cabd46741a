#include "chain/CompressorCharacter.h"

#include <gtest/gtest.h>

#include <numeric>

using kestruneamp::CompressorCharacter;

TEST (CompressorCharacter, halfBandFilterPassesDirectCurrentAtUnity)
{
    const auto h = CompressorCharacter::halfBand();
    double even = 0.0;
    for (std::size_t i = 0; i < h.size(); i += 2)
        even += h[i];
    EXPECT_NEAR (even, 0.5, 1e-15);
    EXPECT_EQ (h[15], 0.5);
    for (std::size_t i = 1; i < h.size(); i += 2)
    {
        if (i != 15)
        {
            EXPECT_EQ (h[i], 0.0);
        }
    }
    for (std::size_t i = 0; i < h.size(); ++i)
        EXPECT_NEAR (h[i], h[h.size() - 1 - i], 1e-15);
    EXPECT_NEAR (std::accumulate (h.begin(), h.end(), 0.0), 1.0, 1e-15);
}
