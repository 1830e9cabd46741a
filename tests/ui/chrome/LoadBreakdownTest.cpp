#include "ComponentImage.h"
#include "GoldenImage.h"
#include "RepaintWitness.h"
#include "SyntheticInput.h"
#include "chrome/LoadBreakdown.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestruneamp;

namespace
{
const juce::File reportGoldens (KESTRUNE_GOLDEN_DIR);

// Three sub-blocks of 480 samples at 48 kHz (a 10 ms budget) with the total at 125 %, the amp at
// 50 % and the cabinet at 10 %: means 0.221312 of those loads, the loads as the worst values and
// three overruns.
void feedSyntheticLoad (AmpProcessor& processor)
{
    StageTimes times {};
    times[totalSlot] = 1.25e7;
    times[ampSlot] = 5.0e6;
    times[cabSlot] = 1.0e6;
    for (int i = 0; i < 3; ++i)
        processor.renderChain().published().load.update (times, 480, 48000.0, 0.0);
}

struct ReportFixture
{
    ReportFixture()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        feedSyntheticLoad (processor);
    }
    AmpProcessor processor { editions::kestruneBass() };
};
} // namespace

TEST (LoadBreakdown, copiesTheReportOfEveryRowInFixedColumns)
{
    ReportFixture fixture;
    const auto text = LoadBreakdown::reportText (fixture.processor);
    EXPECT_EQ (text, "KestruneBass DSP report  |  48.0 kHz  |  block 256  |  Mono\n"
                     "STAGE        MEAN    WORST\n"
                     "TOTAL       27.7%     125%\n"
                     "TUNER        0.0%       0%\n"
                     "GATE         0.0%       0%\n"
                     "COMP         0.0%       0%\n"
                     "OCTAVE       0.0%       0%\n"
                     "ENVELOPE     0.0%       0%\n"
                     "AMP         11.1%      50%\n"
                     "AMP EQ       0.0%       0%\n"
                     "CHORUS x2     0.0%       0%\n"
                     "DELAY        0.0%       0%\n"
                     "REVERB       0.0%       0%\n"
                     "CAB x2       2.2%      10%\n"
                     "LIMIT x2     0.0%       0%\n"
                     "OUT          0.0%       0%\n"
                     "OVERRUNS 3\n");

    // A mono chain labels no stage " x2".
    AmpProcessor mono (editions::kestruneBass());
    mono.setPlayConfigDetails (1, 1, 48000.0, 256);
    mono.prepareToPlay (48000.0, 256);
    EXPECT_EQ (LoadBreakdown::stageLabel (mono, cabSlot), "CAB");
}

TEST (LoadBreakdown, aBassEditionHasFourteenRowsWithoutDrive)
{
    ReportFixture fixture;
    const auto rows = LoadBreakdown::rowsOf (fixture.processor);
    EXPECT_EQ (std::count (rows.begin(), rows.end(), true), 14);
    EXPECT_FALSE (rows[driveSlot]);

    LoadBreakdown panel (fixture.processor);
    EXPECT_EQ (panel.getWidth(), 360);
    EXPECT_EQ (panel.getHeight(), 472);
}

TEST (LoadBreakdown, resetClearsWorstOverrunsAndHistoryButKeepsTheMeansAndCopyCountsDown)
{
    ReportFixture fixture;
    auto& load = fixture.processor.renderChain().published().load;
    LoadBreakdown panel (fixture.processor);
    const auto H = static_cast<float> (panel.getHeight());

    kestrune::testing::click (panel, { 90.0f, H - 20.0f }); // between the buttons: nothing
    EXPECT_EQ (load.overruns(), 3);

    kestrune::testing::click (panel, { 100.0f, H - 20.0f });
    EXPECT_EQ (panel.copiedTicks(), 24);

    kestrune::testing::click (panel, { 20.0f, H - 20.0f });
    EXPECT_EQ (load.overruns(), 0);
    EXPECT_EQ (load.worst (totalSlot), 0.0f);
    EXPECT_EQ (load.history (load.historyHead()), 0.0f);
    EXPECT_NEAR (load.mean (totalSlot), 27.664f, 1e-3f);

    // Detached: clicks and ticks change nothing.
    panel.detached = true;
    feedSyntheticLoad (fixture.processor);
    kestrune::testing::click (panel, { 20.0f, H - 20.0f });
    EXPECT_EQ (load.overruns(), 3);
    const auto ticks = panel.copiedTicks();
    kestrune::testing::click (panel, { 100.0f, H - 20.0f });
    EXPECT_EQ (panel.copiedTicks(), ticks);
    const auto image = kestrune::testing::paintComponent (panel);
    EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), 0); // nothing painted
}

TEST (LoadBreakdown, paintsItsGraphRowsAndPills)
{
    ReportFixture fixture;
    auto& load = fixture.processor.renderChain().published().load;
    StageTimes heavy {};
    heavy[totalSlot] = 2.0e7; // 200 %: an orange column
    for (int i = 0; i < 4; ++i)
        load.update (heavy, 1600, 48000.0, 0.0);

    LoadBreakdown panel (fixture.processor);
    const auto image = kestrune::testing::paintComponent (panel);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, reportGoldens.getChildFile ("load_breakdown.png")));
}

TEST (LoadBreakdown, aTickRepaintsExactlyWhenTheReportWouldShowSomethingElse)
{
    // Each step changes the report, a block switch or the COPY countdown, then runs ticks; the
    // last tick asks for a repaint exactly when the panel's picture after it differs from before.
    ReportFixture fixture;
    LoadBreakdown panel (fixture.processor);
    panel.setVisible (true);
    auto& witness = kestrune::testing::RepaintWitness::on (panel);
    const auto H = static_cast<float> (panel.getHeight());
    struct Step
    {
        const char* what;
        int ticksBefore;
        std::function<void()> change;
    };
    const Step steps[] {
        { "no audio, again", 0, {} },
        { "a heavier call", 0, [&] { feedSyntheticLoad (fixture.processor); } },
        { "COPY pressed", 0, [&] { kestrune::testing::click (panel, { 100.0f, H - 20.0f }); } },
        { "COPIED counting down", 5, {} },
        { "COPIED gone", 16, {} },
        { "the cabinet switched off", 0, [&] { fixture.processor.parameter ("cab_on")->setValueNotifyingHost (0.0f); } },
    };
    panel.tick(); // the first tick has nothing asked before it
    for (const auto& step : steps)
    {
        for (int i = 0; i < step.ticksBefore; ++i)
            panel.tick();
        const auto before = kestrune::testing::paintComponent (panel);
        witness.clear();
        if (step.change)
            step.change();
        panel.tick();
        const bool changed = kestrune::testing::differingPixels (before, kestrune::testing::paintComponent (panel), 0) > 0;
        EXPECT_EQ (witness.count() > 0, changed) << step.what << (changed ? ": a new picture without a repaint" : ": a repaint of the same picture");
    }
}
