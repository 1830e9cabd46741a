#include "nam/Util.h"

#include <gtest/gtest.h>

TEST (Util, lowercaseChangesOnlyCapitalLetters)
{
    EXPECT_EQ (nam::util::lowercase ("SlimmableContainer"), "slimmablecontainer");
    EXPECT_EQ (nam::util::lowercase ("Partitioned-FFT_2 \xC3\x84x"), "partitioned-fft_2 \xC3\x84x");
    EXPECT_EQ (nam::util::lowercase (""), "");
}
