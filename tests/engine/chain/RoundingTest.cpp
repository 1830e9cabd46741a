#include "chain/EnvelopeFilterRefresh.h"
#include "chain/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

using kestruneamp::choiceIndex;
using kestruneamp::roundHalfEven;

TEST (Rounding, theServicesRoundHalvesToEvenAndTheAudioThreadsChoicesRoundHalvesUp)
{
    const struct
    {
        float value;
        int halfEven;
        int choice;
    } cases[] {
        { 0.5f, 0, 1 },
        { 1.5f, 2, 2 },
        { 2.5f, 2, 3 },
        { -0.5f, 0, 0 },
        { -1.5f, -2, 0 },
        { 2.49f, 2, 2 },
        { 2.51f, 3, 3 },
        { 3.0f, 3, 3 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (roundHalfEven (c.value), c.halfEven) << c.value;
        EXPECT_EQ (choiceIndex (c.value, 4), c.choice) << c.value;
    }

    EXPECT_EQ (roundHalfEven (std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ (roundHalfEven (std::numeric_limits<float>::infinity()), 1000000);
    EXPECT_EQ (choiceIndex (std::numeric_limits<float>::infinity(), 4), 0);
}

TEST (Rounding, theEnvelopeFiltersChoicesRoundHalvesToEven)
{
    const struct
    {
        float range;
        float low;
    } cases[] { { 0.5f, 100.0f }, { 1.5f, 300.0f }, { 2.5f, 300.0f } };
    for (const auto& c : cases)
    {
        kestruneamp::EnvelopeFilterParameters p;
        p.range = c.range;
        p.mode = 0.5f;      // rounds to 0: low-pass
        p.direction = 1.5f; // rounds to 2: not down
        const auto s = kestruneamp::envelopeFilterSettings (p, {});
        EXPECT_EQ (s.rangeLowHz, c.low) << c.range;
        EXPECT_EQ (s.bandpass, 0);
        EXPECT_EQ (s.down, 0);
    }
}
