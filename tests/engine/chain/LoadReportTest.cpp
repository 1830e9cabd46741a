#include "chain/LoadReport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestruneamp;

TEST (LoadReport, turnsStageTimesIntoSmoothedAndWorstSharesOfTheBudget)
{
    LoadReport report;
    StageTimes times {};
    times[totalSlot] = 266666.67;
    times[ampSlot] = 133333.33; // a 64-sample call at 48 kHz has 1,333,333 ns
    report.update (times, 64, 48000.0, 64.0 / 48000.0 * 0.5);
    EXPECT_NEAR (report.worst (ampSlot), 10.0f, 1e-3f);
    EXPECT_NEAR (report.mean (ampSlot), 0.8f, 1e-4f);
    EXPECT_NEAR (report.cpuLoad(), 5.0f, 1e-3f);
    EXPECT_EQ (report.mean (driveSlot), 0.0f);

    // The mean of a constant load reaches 63 % of it in about 12 calls.
    for (int call = 1; call < 12; ++call)
        report.update (times, 64, 48000.0, 0.0);
    EXPECT_NEAR (report.mean (ampSlot), 10.0f * (1.0f - std::pow (0.92f, 12.0f)), 1e-3f);
    EXPECT_GT (report.mean (ampSlot), 6.3f);

    // A call of 0 samples changes nothing.
    const float mean = report.mean (ampSlot);
    report.update (times, 0, 48000.0, 0.0);
    EXPECT_EQ (report.mean (ampSlot), mean);
    EXPECT_EQ (report.overruns(), 0);
}

TEST (LoadReport, keepsThePeakTotalOfEveryThirtiethOfASecondAndCountsOverruns)
{
    LoadReport report;
    StageTimes times {};
    EXPECT_EQ (report.historyHead(), 0);
    for (int call = 0; call < 25; ++call) // 1,600 samples: one history entry
    {
        times[totalSlot] = call == 7 ? 2.0e6 : 0.5e6; // one overrun of the 1,333,333 ns budget
        report.update (times, 64, 48000.0, 0.0);
    }
    EXPECT_EQ (report.historyHead(), 1);
    EXPECT_NEAR (report.history (1), 150.0f, 1e-3f);
    EXPECT_EQ (report.overruns(), 1);
    EXPECT_GT (report.worst (totalSlot), 149.0f);

    report.resetBreakdown();
    EXPECT_EQ (report.overruns(), 0);
    EXPECT_EQ (report.history (1), 0.0f);
    EXPECT_EQ (report.worst (totalSlot), 0.0f);
    EXPECT_GT (report.mean (totalSlot), 0.0f); // means are never reset
    EXPECT_STREQ (stageNames[ampEqSlot][0], "AMP EQ");
}
