#include "MessageLoop.h"
#include "TestProcessors.h"
#include "TestProducts.h"

#include "processor/PreferenceCells.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using kestrune::testing::freshProduct;
using kestrune::testing::runMessagesUntil;
using kestrune::testing::runTimerStep;

TEST (AmpProcessorTuner, theAnalyserStartsOnSixGuitarStringsAndTheTimerSetsTheProductsTuning)
{
    auto processor = std::make_unique<kestruneamp::AmpProcessor> (freshProduct ("TunerStrings"));
    const auto& analysis = processor->tuner().analysis;
    EXPECT_EQ (analysis.midiNotes, (std::array<std::int32_t, 6> { 40, 45, 50, 55, 59, 64 }));
    EXPECT_EQ (analysis.result.count, 6);
    EXPECT_NEAR (analysis.targets[0], 82.4069, 1e-4);

    // Without an editor the tick only keeps the strings in step with the settings.
    runTimerStep (*processor);
    EXPECT_STREQ (analysis.tuningId, "bass-4");
    EXPECT_EQ (analysis.result.count, 4);
    EXPECT_EQ (processor->tuner().track.lastRate, 0.0);
}

TEST (AmpProcessorTuner, aPreparationTakesTheHumSettingsOnTheMessageThread)
{
    const auto& product = freshProduct ("TunerHum");
    kestruneamp::prefs::humWidthPlaying (product)->store (0.5f);
    kestruneamp::prefs::humWidthQuiet (product)->store (3.0f);
    kestruneamp::prefs::humUpTo (product)->store (2000.0f);
    auto processor = std::make_unique<kestruneamp::AmpProcessor> (product);
    EXPECT_EQ (processor->humAnalysis().mode, -1);

    processor->prepareToPlay (48000.0, 128);
    EXPECT_EQ (processor->humAnalysis().upperHz, 2080.0f);
    EXPECT_EQ (processor->humAnalysis().harmonicCount, 128);
    EXPECT_EQ (processor->humAnalysis().widthQuietHz, 3.0f);

    // A host's own thread: the record is written on the message thread afterwards.
    kestruneamp::prefs::humUpTo (product)->store (1200.0f);
    std::thread host ([&] { processor->prepareToPlay (44100.0, 128); });
    host.join();
    EXPECT_EQ (processor->humAnalysis().upperHz, 2080.0f);
    EXPECT_TRUE (runMessagesUntil ([&] { return processor->humAnalysis().upperHz == 2000.0f; }, 2000));
    EXPECT_EQ (processor->humAnalysis().harmonicCount, 24);
}
