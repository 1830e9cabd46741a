#include "EngineFixture.h"
#include "MessageLoop.h"

using namespace kestruneamp;
using kestrune::testing::ConsoleProcessor;
using kestrune::testing::runTimerStep;
namespace keys = channels::keys;

namespace
{
// Counts the engine's calls of onChange.
int& watchChanges (ConsoleProcessor& processor)
{
    static int changes = 0;
    changes = 0;
    processor.engine().onChange = [] { ++changes; };
    return changes;
}
} // namespace

TEST (ChannelEngine, watchesTheParametersEveryChannelKeepsForItself)
{
    ConsoleProcessor processor (kestrune::testing::cindralProduct(), kestrune::testing::engineEditions()[2].devices());

    EXPECT_EQ (processor.channels().watchedParameters,
               juce::StringArray ({ "preamp_gain", "preamp_boost", "preamp_eq_lo_db", "preamp_eq_b1_db", "preamp_eq_hi_db",
                                    "preamp_sel1", "preamp_sel2", "cab_hpf_on", "cab_lpf_on", "reverb_mix", "reverb_type",
                                    "delay_mix", "delay_div", "amp_blend_wet", "preamp_eq_b1_hz", "comp_threshold", "octave",
                                    "filter", "chorus", "cab_mix" }));
    EXPECT_EQ (processor.channels().toneParameters, juce::StringArray ({ "preamp_eq_lo_db", "preamp_eq_b1_db", "preamp_eq_hi_db" }));
}

TEST (ChannelEngine, watchesEveryChannelsMeasuredControlsOnce)
{
    ConsoleProcessor processor (kestrune::testing::twoDevicePairsProduct(), kestrune::testing::twoDevicePairsDevices());

    // Knob 0 of every channel first (alpha, beta, gamma; delta repeats alpha's), then knobs 1 and 2 of gamma's amp EQ.
    EXPECT_EQ (processor.channels().toneParameters,
               juce::StringArray ({ "preamp_meas1", "preamp_meas2", "preamp_eq_lo_db", "preamp_eq_b1_db", "preamp_eq_hi_db" }));
    EXPECT_EQ (processor.channels().watchedParameters.indexOf ("preamp_meas2"), 3);
}

TEST (ChannelEngine, aFreshProcessorStartsOnTheDefaultChannelWithItsFirstRunSettings)
{
    for (const auto& edition : kestrune::testing::engineEditions())
    {
        ConsoleProcessor processor (edition.product(), edition.devices());
        const auto& lineup = edition.lineup();

        ASSERT_TRUE (processor.node().isValid()) << edition.label;
        EXPECT_EQ (processor.active(), lineup.defaultChannel) << edition.label;
        EXPECT_EQ (processor.value (lineup.channelParameter), static_cast<float> (lineup.defaultChannel)) << edition.label;
        EXPECT_EQ (processor.value ("tuner_on"), 1.0f) << edition.label;
        EXPECT_EQ (processor.value ("cab_hpf_hz"), 80.0f) << edition.label;
        for (const auto& fixed : lineup.fixedValues)
            EXPECT_FLOAT_EQ (processor.value (fixed.parameter), fixed.value) << edition.label << " " << fixed.parameter;

        // The device of the default channel is selected.
        const auto& devices = processor->capturedBlock().devices();
        const auto device = juce::roundToInt (processor.value ("preamp_device"));
        ASSERT_LT (device, devices.size());
        EXPECT_EQ (devices.getReference (device).id, lineup.channels[static_cast<size_t> (lineup.defaultChannel)].device) << edition.label;
    }
}

TEST (ChannelEngine, anAutomatedChannelParameterSwitchesTheChannelOnce)
{
    for (const auto& edition : kestrune::testing::engineEditions())
    {
        ConsoleProcessor processor (edition.product(), edition.devices());
        const auto& lineup = edition.lineup();
        const int target = lineup.defaultChannel == 0 ? 1 : 0;
        auto& changes = watchChanges (processor);

        processor.set (lineup.channelParameter, static_cast<float> (target));
        runTimerStep (*processor);

        EXPECT_EQ (processor.active(), target) << edition.label;
        EXPECT_EQ (processor.value (lineup.channelParameter), static_cast<float> (target)) << edition.label;
        EXPECT_TRUE (processor.record (channels::settingsChannel (lineup, lineup.defaultChannel)).isValid()) << edition.label;
        EXPECT_EQ (changes, 1) << edition.label;

        const auto after = processor->parameters().copyState();
        processor.engine().tick();
        EXPECT_EQ (changes, 1) << edition.label;
        EXPECT_TRUE (processor->parameters().copyState().isEquivalentTo (after)) << edition.label;
    }
}

TEST (ChannelEngine, anUndoneSwitchIsNotTakenForAMoveOfTheParameter)
{
    ConsoleProcessor processor (kestrune::testing::cindralProduct(), kestrune::testing::engineEditions()[2].devices());
    auto& engine = processor.engine();
    auto& workspace = processor->workspace();
    engine.selectChannel (0);
    runTimerStep (*processor);
    workspace.rebaseline();

    workspace.beginEdit ("Channel");
    engine.selectChannel (1);
    workspace.endEdit();
    ASSERT_EQ (processor.active(), 1);

    auto& changes = watchChanges (processor);
    workspace.undo(); // the state of channel 0 comes back, parameter and "active" alike
    ASSERT_EQ (processor.active(), 0);
    ASSERT_EQ (processor.value ("walker_channel"), 0.0f);
    const auto undone = processor->parameters().copyState();

    processor.engine().tick();
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (processor.active(), 0);
    EXPECT_TRUE (processor->parameters().copyState().isEquivalentTo (undone));
}

TEST (ChannelEngine, aMovedActiveChannelBringsTheParameterAlongWithoutASwitch)
{
    ConsoleProcessor processor (kestrune::testing::fathomelProduct(), kestrune::testing::engineEditions()[1].devices());
    ASSERT_EQ (processor.active(), 1);
    runTimerStep (*processor);
    auto& changes = watchChanges (processor);
    processor.set ("comp_threshold", -18.0f);

    processor.node().setProperty (keys::active, 2, nullptr);
    runTimerStep (*processor);
    const auto steps = processor->workspace().activeHistory().undoSteps.size();

    EXPECT_EQ (processor.value ("fathomel_channel"), 2.0f);
    EXPECT_EQ (processor.value ("comp_threshold"), -18.0f); // nothing restored
    EXPECT_FALSE (processor.record (1).isValid());          // nothing saved
    EXPECT_EQ (changes, 1);

    // The parameter's move joined the state silently: no undo step of its own once it settled
    // (the write of "active" before it is the other code's, recorded when the change opened).
    for (int tick = 0; tick < Workspace::settleTicks + 2; ++tick)
        runTimerStep (*processor);
    EXPECT_EQ (processor->workspace().activeHistory().undoSteps.size(), steps);
    EXPECT_EQ (processor->workspace().changeDepthNow(), 0);
    EXPECT_EQ (changes, 1);
}

TEST (ChannelEngine, aHandEditedActiveChannelBeyondTheIntRangeBringsTheParameterToTheLastChannel)
{
    ConsoleProcessor processor (kestrune::testing::fathomelProduct(), kestrune::testing::engineEditions()[1].devices());
    ASSERT_EQ (processor.active(), 1);
    runTimerStep (*processor);

    processor.node().setProperty (keys::active, 1.0e12, nullptr);
    runTimerStep (*processor);
    EXPECT_EQ (processor.value ("fathomel_channel"), 2.0f);
}

TEST (ChannelEngine, theCabinetOfAChannelSelectedSilentlyArrivesWithoutAnUndoStepAndKeepsTheStepsToRedo)
{
    const kestrune::testing::ScopedQuickCabinets cabinets;
    ConsoleProcessor processor (kestrune::testing::cindralProduct(), kestrune::testing::engineEditions()[2].devices());
    auto& workspace = processor->workspace();
    auto& model = processor.channels();
    const auto irFrom = [&processor] { return processor->parameters().state.getProperty (savedstate::irFromKey).toString(); };
    model.syncCabinet();
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return irFrom() == model.cabinetText (model.currentCabinet()); }, 30000));
    for (const float threshold : { -20.0f, -30.0f })
    {
        workspace.beginEdit ("Squeeze");
        processor.set ("comp_threshold", threshold);
        workspace.endEdit();
    }
    workspace.undo();
    const auto undoSteps = workspace.activeHistory().undoSteps.size();

    // A channel posed as the web export poses it: its own cabinet, which comes later.
    workspace.beginChange();
    processor.engine().selectChannel (0);
    workspace.endPassingChange();
    const auto wanted = model.cabinetText (model.currentCabinet());
    ASSERT_NE (irFrom(), wanted);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return irFrom() == wanted; }, 30000));
    for (int tick = 0; tick < Workspace::settleTicks + 2; ++tick)
        runTimerStep (*processor);

    EXPECT_EQ (workspace.activeHistory().undoSteps.size(), undoSteps);
    EXPECT_EQ (workspace.activeHistory().redoSteps.size(), 1u);
}

// A switch undone before its cabinet arrived takes its cabinet request along: the render is
// dropped with the state it was asked for, so switching to that channel again asks for the
// cabinet afresh, and it plays.
TEST (ChannelEngine, aSwitchUndoneBeforeItsCabinetArrivedBringsTheCabinetWhenItIsMadeAgain)
{
    ConsoleProcessor processor (kestrune::testing::cindralProduct(), kestrune::testing::engineEditions()[2].devices());
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return processor.cabinetArrived(); }, 30000));
    runTimerStep (*processor);
    const int start = processor.active();
    const int target = start == 0 ? 1 : 0;
    const auto before = processor.cabinet();

    processor.engine().selectChannel (target);
    ASSERT_FALSE (processor.cabinetArrived());
    processor->workspace().undo();
    ASSERT_EQ (processor.active(), start);
    processor.engine().selectChannel (target);

    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return processor.cabinetArrived(); }, 30000));
    EXPECT_NE (processor.cabinet(), before);
}

TEST (ChannelEngine, aStateThatLostItsLineupNodeIsGivenItAgainByOneTick)
{
    for (const auto& edition : kestrune::testing::engineEditions())
    {
        ConsoleProcessor processor (edition.product(), edition.devices());
        runTimerStep (*processor);
        auto& changes = watchChanges (processor);
        processor->parameters().state.removeChild (processor.node(), nullptr);
        processor.set ("tuner_on", 0.0f);
        processor.set ("cab_on", 0.0f);
        processor.set ("delay_mix", 0.5f);
        processor.set (edition.lineup().channelParameter, 0.0f);

        runTimerStep (*processor);
        ASSERT_TRUE (processor.node().isValid()) << edition.label;
        EXPECT_EQ (processor.active(), edition.lineup().defaultChannel) << edition.label;
        EXPECT_EQ (processor.value (edition.lineup().channelParameter), static_cast<float> (edition.lineup().defaultChannel)) << edition.label;
        EXPECT_EQ (processor.value ("tuner_on"), 1.0f) << edition.label;
        EXPECT_EQ (processor.value ("cab_on"), 1.0f) << edition.label;
        EXPECT_EQ (processor.value ("delay_mix"), 0.0f) << edition.label;
        EXPECT_EQ (changes, 1) << edition.label;
        EXPECT_EQ (processor->workspace().changeDepthNow(), 0) << edition.label;

        const auto rebuilt = processor->parameters().copyState();
        processor.engine().tick();
        processor.engine().tick();
        EXPECT_EQ (changes, 1) << edition.label;
        EXPECT_TRUE (processor->parameters().copyState().isEquivalentTo (rebuilt)) << edition.label;
    }
}

TEST (ChannelEngine, applyingAgainReimposesOnlyTheRowsEveryOpeningApplies)
{
    ConsoleProcessor processor (kestrune::testing::fathomelProduct(), kestrune::testing::engineEditions()[1].devices());

    struct Row
    {
        const char* id;
        float moved;   // set before apply (false)
        float applied; // after it; equal to moved when the row runs only on a first run
    };
    const Row rows[] = {
        { "tuner_on", 0.0f, 0.0f },
        { "reverb_type", 0.0f, 0.0f },
        { "reverb_mix", 12.0f, 12.0f },
        { "cab_on", 0.0f, 0.0f },
        { "preamp_boost", 1.0f, 1.0f },
        { "delay_mix", 0.4f, 0.4f },
        { "preamp_sel1", 1.0f, 1.0f },
        { "preamp_on", 0.0f, 1.0f },
        { "delay_on", 0.0f, 1.0f },
        { "delay_sync", 0.0f, 1.0f },
        { "delay_host_tempo", 0.0f, 1.0f },
        { "reverb_on", 0.0f, 1.0f },
        { "cab_hpf_hz", 120.0f, 80.0f },
        { "cab_lpf_hz", 5000.0f, 7000.0f },
        { "comp_on", 0.0f, 1.0f },
        { "comp_ratio", 2.0f, 4.0f },
        { "filter_present", 1.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        ASSERT_NE (processor->parameter (row.id), nullptr) << row.id;
        processor.set (row.id, row.moved);
    }

    processor.engine().apply (false);

    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (processor.value (row.id), row.applied) << row.id;
}

TEST (ChannelEngine, aChannelThatForcesItsBlendOverridesTheAmpBlend)
{
    ConsoleProcessor processor (kestrune::testing::fathomelProduct(), kestrune::testing::engineEditions()[1].devices());
    auto& engine = processor.engine();
    ASSERT_EQ (processor.active(), 1); // "DIRT"
    EXPECT_FALSE (engine.blendOverride().has_value());

    engine.selectChannel (0); // "CLEAN"
    processor.set ("amp_blend_wet", 0.3f);
    ASSERT_TRUE (engine.blendOverride().has_value());
    EXPECT_EQ (*engine.blendOverride(), 1.0f);
    processor->updateAmpBlend();
    EXPECT_EQ (processor->capturedBlock().lastApplied().cleanShare, 0.0f);

    // A channel moved by other code is published by the next tick, before the selection sync.
    processor.node().setProperty (keys::active, 2, nullptr);
    runTimerStep (*processor);
    EXPECT_FALSE (engine.blendOverride().has_value());
}

TEST (ChannelEngine, aPairedChannelsBlendOverrideIsItsOwnRecords)
{
    ConsoleProcessor processor (kestrune::testing::twoDevicePairsProduct(), kestrune::testing::twoDevicePairsDevices());
    auto& engine = processor.engine();
    EXPECT_FALSE (engine.blendOverride().has_value()); // channel 0 names a blend without forcing it

    engine.selectChannel (1);
    ASSERT_TRUE (engine.blendOverride().has_value());
    EXPECT_FLOAT_EQ (*engine.blendOverride(), 0.6f);

    ConsoleProcessor quor (kestrune::testing::quorProduct(), kestrune::testing::engineEditions()[0].devices());
    quor.engine().selectChannel (1);
    EXPECT_FALSE (quor.engine().blendOverride().has_value());
}

TEST (ChannelEngine, aSavedStateComesBackOnItsChannelWithItsMemory)
{
    for (const auto& edition : kestrune::testing::engineEditions())
    {
        const auto& lineup = edition.lineup();
        const int last = static_cast<int> (lineup.channels.size()) - 1;
        juce::MemoryBlock blob;
        {
            ConsoleProcessor processor (edition.product(), edition.devices());
            processor.set ("comp_threshold", -15.0f);
            processor.engine().selectChannel (last == lineup.defaultChannel ? 0 : last);
            processor.engine().selectChannel (0);
            processor->getStateInformation (blob);
        }

        ConsoleProcessor restored (edition.product(), edition.devices());
        restored->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        kestrune::testing::drainMessages();
        auto& changes = watchChanges (restored);
        runTimerStep (*restored);

        EXPECT_EQ (restored.active(), 0) << edition.label;
        EXPECT_EQ (restored.value (lineup.channelParameter), 0.0f) << edition.label;
        EXPECT_EQ (changes, 0) << edition.label;
        const auto record = restored.record (channels::settingsChannel (lineup, lineup.defaultChannel));
        ASSERT_TRUE (record.isValid()) << edition.label;
        EXPECT_EQ (static_cast<double> (record.getProperty ("comp_threshold")), -15.0) << edition.label;
    }
}

// The cabinet a fresh processor's first run asks for is the system's own: when it arrives there is
// nothing to undo, so an undo right after a first start cannot take the cabinet away.
TEST (ChannelEngine, theCabinetOfAFreshProcessorsFirstRunArrivesWithoutAnUndoStep)
{
    for (const auto& edition : kestrune::testing::engineEditions())
    {
        const kestrune::testing::ScopedQuickCabinets cabinets;
        ConsoleProcessor processor (edition.product(), edition.devices());
        auto& model = processor.channels();
        const auto wanted = model.cabinetText (model.currentCabinet());
        ASSERT_TRUE (kestrune::testing::runMessagesUntil (
            [&] { return processor->parameters().state.getProperty (savedstate::irFromKey).toString() == wanted; }, 30000))
            << edition.label;
        for (int tick = 0; tick < Workspace::settleTicks + 2; ++tick)
            runTimerStep (*processor);

        EXPECT_TRUE (processor->workspace().activeHistory().undoSteps.empty()) << edition.label;
    }
}
