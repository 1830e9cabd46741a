#include "analysis/TunerAnalysis.h"
#include "analysis/Tunings.h"

#include <gtest/gtest.h>

using kestruneamp::stringTargetHz;

TEST (Tunings, stringTargetsFollowTheReferenceAndFallBackTo440)
{
    // "bass-4" at 440, and the low B of the five-string.
    const auto& bass4 = kestruneamp::tunings[4];
    const double expected[] = { 41.2034, 55.0, 73.4162, 97.9989 };
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (stringTargetHz (bass4.midiNotes[static_cast<std::size_t> (k)], 440.0), expected[k], 5e-5);
    EXPECT_NEAR (stringTargetHz (23, 440.0), 30.8677, 5e-5);

    for (const double notAbove0 : { 0.0, -1.0 })
        EXPECT_DOUBLE_EQ (stringTargetHz (33, notAbove0), 55.0);
    EXPECT_DOUBLE_EQ (stringTargetHz (33, 442.0), 55.0 * 442.0 / 440.0);
}

TEST (Tunings, theAnalyserTakesARowWithItsCountClampedAndPublishesTheTargets)
{
    kestruneamp::TunerAnalysis analysis;
    analysis.result.readings[0].state = 2;
    analysis.setTuning (kestruneamp::tunings[4], 442.0);
    EXPECT_STREQ (analysis.tuningId, "bass-4");
    EXPECT_EQ (analysis.reference, 442.0);
    EXPECT_EQ (analysis.result.count, 4);
    EXPECT_EQ (analysis.result.readings[0].state, 0);
    EXPECT_FLOAT_EQ (analysis.result.readings[1].target, 55.0f * 442.0f / 440.0f);
    EXPECT_EQ (analysis.result.readings[5].level, -200.0f);
    EXPECT_EQ (analysis.result.windowMs, 0.0f);

    analysis.setTuning (kestruneamp::tunings[4], 0.0);
    EXPECT_EQ (analysis.reference, 440.0);

    for (const auto& [count, used] : { std::pair { 0, 1 }, { -3, 1 }, { 7, 6 }, { 5, 5 } })
    {
        kestruneamp::Tuning row = kestruneamp::tunings[6];
        row.stringCount = count;
        analysis.setTuning (row, 440.0);
        EXPECT_EQ (analysis.stringCount, used);
        EXPECT_EQ (analysis.result.count, used);
    }
    // A row of fewer than six strings keeps 0 in the unused notes.
    EXPECT_EQ (kestruneamp::tunings[4].midiNotes[4], 0);
}

TEST (Tunings, aReadingCountsAsMeasuredWithinAndBeyondAHundredCents)
{
    kestruneamp::StringReading reading;
    const std::pair<int, bool> states[] = { { 0, false }, { 1, false }, { 2, true }, { 3, true } };
    for (const auto& [state, measured] : states)
    {
        reading.state = static_cast<std::uint8_t> (state);
        EXPECT_EQ (reading.measured(), measured) << state;
    }
}
