#include "MessageLoop.h"
#include "TestProcessors.h"
#include "TestProducts.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/SavedState.h"
#include "processor/StateBlob.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kestruneamp;
using kestrune::testing::CountingEngine;
using kestrune::testing::rawValue;
using kestrune::testing::runTimerStep;
using kestrune::testing::setParameter;

namespace
{
juce::MemoryBlock savedState (AmpProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// What a host thread gets and does: no message-thread work happens on it.
juce::MemoryBlock savedStateFromHost (AmpProcessor& processor)
{
    juce::MemoryBlock blob;
    std::thread host ([&] { processor.getStateInformation (blob); });
    host.join();
    return blob;
}

void restore (AmpProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

void restoreFromHost (AmpProcessor& processor, const juce::MemoryBlock& blob)
{
    std::thread host ([&] { restore (processor, blob); });
    host.join();
}

juce::File fixture (const char* name)
{
    return juce::File (STATE_FIXTURE_DIR).getChildFile (name);
}

// A processor whose timer the test runs itself.
struct Quiet
{
    explicit Quiet (const Product& product) : processor (product) { processor.stopTimer(); }
    AmpProcessor processor;
};

// The known state of the golden blob: edition A with a few settings, a stored slot, a user
// impulse response and both inputs.
juce::MemoryBlock knownState (AmpProcessor& processor)
{
    setParameter (processor, "out_trim", 4.5f);
    setParameter (processor, "gate_on", 1.0f);
    setParameter (processor, "reverb_type", 1.0f);

    juce::MemoryBlock ir;
    for (int i = 0; i < 64; ++i)
        ir.append (&i, 1);
    const auto key = processor.embeddedIrs().add (ir);
    processor.parameters().state.setProperty ("cab_ir_user", key, nullptr);
    processor.parameters().state.setProperty ("cab_ir_name", "kick", nullptr);
    processor.parameters().state.setProperty ("cab_ir_from", "sub/kick.wav", nullptr);

    auto slot = processor.parameters().copyState();
    savedstate::parameterChild (slot, "out_trim").setProperty ("value", -6.0, nullptr);
    processor.workspace().storeSlot (2, slot, "Copy");
    processor.renderChain().setInputMode (2);
    return savedState (processor);
}

// A state made up from a seed: parameter values, user impulse responses in the live state and in
// some slots, the active slot and the input mode.
void randomise (AmpProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        if (random.nextInt (3) == 0)
            parameter->setValueNotifyingHost (random.nextFloat());

    juce::StringArray keys;
    for (int i = 0; i < 3; ++i)
    {
        juce::MemoryBlock bytes (static_cast<size_t> (1 + random.nextInt (4000)));
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        keys.add (processor.embeddedIrs().add (bytes));
    }

    auto useIr = [&random, &keys] (juce::ValueTree state) {
        if (random.nextBool())
            state.setProperty ("cab_ir_user", keys[random.nextInt (keys.size())], nullptr);
        return state;
    };

    useIr (processor.parameters().state);
    for (int slot = 0; slot < Workspace::slotCount; ++slot)
    {
        if (random.nextBool())
        {
            auto tree = useIr (processor.parameters().copyState());
            savedstate::parameterChild (tree, "in_trim").setProperty ("value", random.nextFloat() * 10.0f, nullptr);
            processor.workspace().storeSlot (slot, tree, "Store");
        }
    }

    processor.workspace().selectSlot (random.nextInt (Workspace::slotCount));
    processor.renderChain().setInputMode (random.nextInt (3));
}

const Product* const engineRecords[] { &editions::kestruneBass(), &editions::quorvaleBass(), &editions::marluneBass(), &editions::cindralBass() };
} // namespace

TEST (SavedStateBlob, aKnownStateGivesTheGoldenBlobByteForByte)
{
    Quiet quiet (editions::kestruneBass());
    const auto blob = knownState (quiet.processor);
    const auto golden = fixture ("kestrune-bass-state.bin");

    if (juce::SystemStats::getEnvironmentVariable ("KESTRUNE_WRITE_GOLDEN", {}).isNotEmpty())
        golden.replaceWithData (blob.getData(), blob.getSize());

    juce::MemoryBlock expected;
    ASSERT_TRUE (golden.loadFileAsData (expected)) << golden.getFullPathName();
    EXPECT_EQ (blob, expected) << "the saved form changed; if on purpose, keep the old blob as a fixture that must "
                                  "still load and write the new one with KESTRUNE_WRITE_GOLDEN=1";

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, static_cast<int> (blob.getSize()) - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Workspace schema=\"1\" count=\"4\" active=\"0\" "
                                  "product=\"KestruneBass\" chain=\"bass\" input=\"both\"><Live><state "));
    EXPECT_TRUE (text.contains ("<Snaps><Snap i=\"0\"/><Snap i=\"1\"/><Snap i=\"2\"><state "));
    EXPECT_TRUE (text.endsWith ( // the framework's own base-64 form
        "<EmbeddedIRs><IR base64:data=\"64..Df.CPPAFb.BInvBLzfCO.QDRLAEUXwEXjgFavQGd7AHgHxHjThImfRJprBKs3xKvDiLyPSM1bCN4nyN7ziO+.\"/></EmbeddedIRs></Workspace>"));
}

TEST (SavedStateBlob, blobsOfEarlierBuildsStillLoad)
{
    // The golden blob, and the same state as the builds for x86-64-v3 wrote it: their fused
    // multiply-adds left remainders such as 4.47e-7 for 0 in the parameter values.
    for (const char* name : { "kestrune-bass-state.bin", "kestrune-bass-state-x86-64-v3.bin", "kestrune-bass-state-user-key-first.bin" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock golden;
        ASSERT_TRUE (fixture (name).loadFileAsData (golden));

        Quiet quiet (editions::kestruneBass());
        auto& processor = quiet.processor;
        restore (processor, golden);

        EXPECT_FLOAT_EQ (rawValue (processor, "out_trim"), 4.5f);
        EXPECT_EQ (rawValue (processor, "gate_on"), 1.0f);
        EXPECT_EQ (rawValue (processor, "reverb_type"), 1.0f);
        EXPECT_EQ (processor.renderChain().inputMode(), 2);
        ASSERT_TRUE (processor.workspace().slot (2).has_value());
        EXPECT_EQ (static_cast<float> (savedstate::parameterChild (*processor.workspace().slot (2), "out_trim").getProperty ("value")), -6.0f);

        const auto key = processor.parameters().state.getProperty ("cab_ir_user").toString();
        ASSERT_NE (processor.embeddedIrs().find (key), nullptr);
        EXPECT_EQ (processor.embeddedIrs().find (key)->getSize(), 64u);
        EXPECT_EQ (processor.parameters().state.getProperty ("cab_ir_from").toString(), "sub/kick.wav");
    }
}

TEST (SavedStateBlob, saveRestoreSaveGivesTheSameBytesForManyStates)
{
    juce::Random random (16);

    for (const auto* edition : engineRecords)
    {
        for (int round = 0; round < 6; ++round)
        {
            Quiet source (*edition);
            randomise (source.processor, random);
            const auto blob = savedState (source.processor);

            Quiet fresh (*edition);
            restore (fresh.processor, blob);
            EXPECT_EQ (savedState (fresh.processor), blob) << edition->name << " round " << round;

            restore (source.processor, blob);
            EXPECT_EQ (savedState (source.processor), blob) << edition->name << " round " << round;
        }
    }
}

TEST (SavedStateBlob, aRefusedBlobLeavesTheStateExactlyAsItWas)
{
    Quiet quiet (editions::kestruneBass());
    auto& processor = quiet.processor;
    setParameter (processor, "out_trim", 2.0f);
    processor.renderChain().setInputMode (1);

    auto blobOf = [] (const juce::String& xml) {
        return stateblob::write (juce::ValueTree::fromXml (xml));
    };
    auto withBytes = [] (juce::MemoryBlock blob, int offset, juce::uint32 value) {
        std::memcpy (static_cast<char*> (blob.getData()) + offset, &value, sizeof (value));
        return blob;
    };

    const auto good = blobOf ("<Workspace chain=\"bass\" input=\"left\"><Live><state/></Live></Workspace>");
    const auto text = juce::String ("<Workspace chain=\"bass\" input=\"both\"><Live><state><PARAM id=\"out_trim\" value=\"-9\"/></state></Live>"
                                    "<EmbeddedIRs><IR base64:data=\"3.AAAA\"/></EmbeddedIRs></Workspace>");

    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
    } cases[] {
        { "too short", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", withBytes (good, 0, 0x21324357) },
        { "zero length", withBytes (good, 4, 0) },
        { "negative length", withBytes (good, 4, 0xfffffff0u) },
        { "bad XML", withBytes (blobOf (text), 4, 90) }, // the text ends inside the live state
        { "wrong root", blobOf (text.replace ("Workspace", "Preset")) },
        { "empty Live", blobOf ("<Workspace chain=\"bass\"><Live/></Workspace>") },
        { "Live of another type", blobOf (text.replace ("<state>", "<other>").replace ("</state>", "</other>")) },
        { "no chain", blobOf (text.replace ("chain=\"bass\" ", "")) },
        { "guitar chain", blobOf (text.replace ("chain=\"bass\"", "chain=\"guitar\"")) },
        { "guitar preset", blobOf ("<state chain=\"guitar\" input=\"both\"/>") },
        { "too deep", blobOf (text.replace ("<PARAM", juce::String::repeatedString ("<x>", 300) + "<PARAM")
                                  .replace ("</state>", juce::String::repeatedString ("</x>", 300) + "</state>")) },
    };

    const auto before = savedState (processor);
    const auto irs = processor.embeddedIrs().size();

    for (const auto& c : cases)
    {
        Quiet fresh (editions::kestruneBass()); // the flag, once set, is never cleared
        restore (fresh.processor, c.blob);
        EXPECT_TRUE (fresh.processor.stateWasLoaded()) << c.what;

        restore (processor, c.blob);
        EXPECT_EQ (processor.pendingRestores(), 0) << c.what;
        EXPECT_EQ (savedState (processor), before) << c.what;
        EXPECT_EQ (processor.renderChain().inputMode(), 1) << c.what;
        EXPECT_EQ (processor.embeddedIrs().size(), irs) << c.what;
    }

    restore (processor, blobOf (text));
    EXPECT_FLOAT_EQ (rawValue (processor, "out_trim"), -9.0f);
    EXPECT_EQ (processor.renderChain().inputMode(), 2);
    EXPECT_EQ (processor.embeddedIrs().size(), irs + 1);
}

TEST (StateTraffic, aHostGetsItsOwnBytesBackUntilItsRestoreHasRun)
{
    Quiet source (editions::kestruneBass());
    setParameter (source.processor, "out_trim", 7.0f);
    auto blob = savedState (source.processor);
    blob.append ("trailing bytes a host may keep", 30); // handed back exactly as given

    Quiet quiet (editions::kestruneBass());
    auto& processor = quiet.processor;
    restoreFromHost (processor, blob);

    EXPECT_EQ (processor.pendingRestores(), 1);
    EXPECT_EQ (savedStateFromHost (processor), blob);
    EXPECT_EQ (savedState (processor), blob); // the message thread does not rebuild over it either
    runTimerStep (processor);
    EXPECT_EQ (savedStateFromHost (processor), blob);

    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return processor.pendingRestores() == 0; }, 5000));
    EXPECT_FLOAT_EQ (rawValue (processor, "out_trim"), 7.0f);
    EXPECT_TRUE (processor.stateWasLoaded());

    juce::MemoryBlock trimmed (blob.getData(), blob.getSize() - 30);
    EXPECT_EQ (savedStateFromHost (processor), trimmed); // rebuilt at the end of the restore
}

TEST (StateTraffic, restoresHandedOverInARowAreAppliedInTheirOrder)
{
    Quiet quiet (editions::kestruneBass());
    auto& processor = quiet.processor;

    std::vector<juce::MemoryBlock> blobs;
    for (float trim : { 1.0f, 2.0f, 3.0f })
    {
        setParameter (processor, "out_trim", trim);
        blobs.push_back (savedState (processor));
    }
    setParameter (processor, "out_trim", 0.0f);

    std::thread host ([&] { for (const auto& blob : blobs) restore (processor, blob); });
    host.join();
    EXPECT_EQ (savedStateFromHost (processor), blobs.back());

    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return processor.pendingRestores() == 0; }, 5000));
    EXPECT_FLOAT_EQ (rawValue (processor, "out_trim"), 3.0f);
    EXPECT_EQ (savedState (processor), blobs.back());
}

TEST (StateTraffic, aRestoreArrivingDuringAWorkspaceOperationWaitsForItsEnd)
{
    Quiet quiet (editions::kestruneBass());
    auto& processor = quiet.processor;

    setParameter (processor, "out_trim", 5.0f);
    const auto hostState = savedState (processor);
    setParameter (processor, "out_trim", 0.0f);

    // A listener of the live state hands the host's state over while a slot store replaces it.
    struct HandOver : juce::ValueTree::Listener
    {
        std::function<void()> onRedirect;
        void valueTreeRedirected (juce::ValueTree&) override
        {
            if (auto call = std::exchange (onRedirect, nullptr))
                call();
        }
    } handOver;
    handOver.onRedirect = [&] { restore (processor, hostState); };
    processor.parameters().state.addListener (&handOver);

    auto preset = processor.parameters().copyState();
    savedstate::parameterChild (preset, "out_trim").setProperty ("value", -2.0, nullptr);
    processor.workspace().storeSlot (0, preset, "Load preset");
    processor.parameters().state.removeListener (&handOver);

    EXPECT_FLOAT_EQ (rawValue (processor, "out_trim"), -2.0f);
    EXPECT_EQ (processor.pendingRestores(), 1);

    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return processor.pendingRestores() == 0; }, 5000));
    EXPECT_FLOAT_EQ (rawValue (processor, "out_trim"), 5.0f);
    EXPECT_TRUE (processor.workspace().activeHistory().undoSteps.empty());
}

TEST (StateTraffic, aRestorePostedToAProcessorThatIsGoneIsDropped)
{
    juce::MemoryBlock blob;
    {
        Quiet source (editions::kestruneBass());
        blob = savedState (source.processor);
    }

    for (int round = 0; round < 3; ++round)
    {
        auto processor = std::make_unique<AmpProcessor> (editions::kestruneBass());
        restoreFromHost (*processor, blob);
        processor.reset();
        kestrune::testing::pumpMessages (50);
    }
}

TEST (StateTraffic, theTimerRebuildsTheBlobAtMostEveryTenthTickAndOnlyAfterAChange)
{
    Quiet quiet (editions::kestruneBass());
    auto& processor = quiet.processor;
    EXPECT_FALSE (savedStateFromHost (processor).isEmpty()); // built before the first tick

    auto last = savedStateFromHost (processor);
    std::vector<int> rebuilt;
    for (int tick = 1; tick <= 35; ++tick)
    {
        setParameter (processor, "out_trim", static_cast<float> (tick % 7) + 1.0f);
        runTimerStep (processor);
        auto now = savedStateFromHost (processor);
        if (now != last)
            rebuilt.push_back (tick);
        last = std::move (now);
    }
    EXPECT_EQ (rebuilt, (std::vector<int> { 10, 20, 30 }));

    for (int tick = 0; tick < 30; ++tick)
        runTimerStep (processor);
    const auto settled = savedStateFromHost (processor);
    for (int tick = 0; tick < 30; ++tick)
        runTimerStep (processor);
    EXPECT_EQ (savedStateFromHost (processor), settled);
    EXPECT_FALSE (processor.isStateDirty());
}

TEST (StateTraffic, theMessageThreadSeesAChangeAtOnceAndOtherThreadsAfterTheNextBuild)
{
    Quiet quiet (editions::kestruneBass());
    auto& processor = quiet.processor;
    const auto before = savedStateFromHost (processor);

    setParameter (processor, "out_trim", 3.0f);
    EXPECT_EQ (savedStateFromHost (processor), before);

    const auto now = savedState (processor);
    EXPECT_NE (now, before);
    EXPECT_EQ (savedStateFromHost (processor), now);
}

TEST (StateRestore, aBareStateReplacesTheLiveStateAndEmptiesEverySlot)
{
    Quiet quiet (editions::kestruneBass());
    auto& processor = quiet.processor;
    processor.workspace().storeSlot (1, processor.parameters().copyState(), "Copy");
    processor.workspace().selectSlot (2);
    setParameter (processor, "out_trim", 1.0f);
    for (int i = 0; i < 13; ++i)
        runTimerStep (processor);
    ASSERT_FALSE (processor.workspace().activeHistory().undoSteps.empty());

    // A preset file: the live state with its tags and files.
    auto preset = processor.presetState();
    savedstate::parameterChild (preset, "out_trim").setProperty ("value", -4.0, nullptr);
    const auto ir = processor.embeddedIrs().add (juce::MemoryBlock ("preset ir", 9));
    preset.setProperty ("cab_ir_user", ir, nullptr);
    processor.tagProduct (preset);
    processor.embedCabIrs (preset);
    Quiet other (editions::kestruneBass());

    restore (other.processor, stateblob::write (preset));
    EXPECT_FLOAT_EQ (rawValue (other.processor, "out_trim"), -4.0f);
    EXPECT_NE (other.processor.embeddedIrs().find (ir), nullptr);
    EXPECT_FALSE (other.processor.parameters().state.hasProperty ("chain"));
    EXPECT_FALSE (other.processor.parameters().state.getChildWithName ("EmbeddedIRs").isValid());

    restore (processor, stateblob::write (preset));
    EXPECT_FLOAT_EQ (rawValue (processor, "out_trim"), -4.0f);
    EXPECT_EQ (processor.workspace().activeSlot(), 0);
    for (int slot = 0; slot < Workspace::slotCount; ++slot)
    {
        EXPECT_FALSE (processor.workspace().slot (slot).has_value());
        EXPECT_TRUE (processor.workspace().history (slot).undoSteps.empty());
    }
}

TEST (StateRestore, aWorkspaceWithoutSnapsLoadsTheLiveStateAndEmptiesTheOtherSlots)
{
    Quiet quiet (editions::quorvaleBass());
    auto& processor = quiet.processor;
    processor.workspace().storeSlot (3, processor.parameters().copyState(), "Copy");

    juce::ValueTree root ("Workspace"), live ("Live");
    root.setProperty ("chain", "bass", nullptr);
    root.setProperty ("active", 1, nullptr);
    auto state = processor.parameters().copyState();
    savedstate::parameterChild (state, "out_trim").setProperty ("value", 6.0, nullptr);
    live.appendChild (state, nullptr);
    root.appendChild (live, nullptr);

    restore (processor, stateblob::write (root));
    EXPECT_FLOAT_EQ (rawValue (processor, "out_trim"), 6.0f);
    EXPECT_EQ (processor.workspace().activeSlot(), 1);
    for (int slot = 0; slot < Workspace::slotCount; ++slot)
        EXPECT_FALSE (processor.workspace().slot (slot).has_value());
}

TEST (StateRestore, anOlderConsoleStateMovesFromDarkMatterToRedGiant)
{
    // A console edition: its engine factory marks it as one.
    static const auto marlune = kestrune::testing::withEngine (editions::marluneBass());
    Quiet quiet (marlune);
    auto& processor = quiet.processor;

    auto older = processor.parameters().copyState();
    older.removeProperty ("cab_opening", nullptr);
    savedstate::parameterChild (older, "cab_ir").setProperty ("value", 21.0, nullptr);
    older.setProperty ("cab_ir_user", processor.embeddedIrs().add (juce::MemoryBlock ("dark matter", 11)), nullptr);
    older.setProperty ("cab_ir_name", "02-dark-matter", nullptr);
    older.setProperty ("cab_ir_from", "02-dark-matter.wav", nullptr);
    juce::ValueTree channel ("Channel");
    channel.setProperty ("cabinet", "02-dark-matter", nullptr);
    older.appendChild (channel, nullptr);
    older.setProperty ("chain", "bass", nullptr);

    restore (processor, stateblob::write (older));
    const auto& live = processor.parameters().state;
    EXPECT_EQ (rawValue (processor, "cab_ir"), 29.0f);
    EXPECT_EQ (static_cast<int> (live.getProperty ("cab_opening")), 29);
    EXPECT_FALSE (live.hasProperty ("cab_ir_user")); // a bass edition has no factory file to embed
    EXPECT_FALSE (live.hasProperty ("cab_ir_name"));
    EXPECT_EQ (live.getChildWithName ("Channel").getProperty ("cabinet").toString(), "11-red-giant");
}

TEST (StateRestore, aRestoreReappliesTheDeviceSelectionForFiveSeconds)
{
    const auto product = kestrune::testing::withEngine (kestrune::testing::freshProduct ("Restore"));
    Quiet quiet (product);
    auto& processor = quiet.processor;
    setParameter (processor, "preamp_meas2", 0.25f);
    const auto blob = savedState (processor);
    setParameter (processor, "preamp_meas2", 0.75f);

    const auto resyncs = CountingEngine::resyncs;
    restore (processor, blob);
    EXPECT_EQ (CountingEngine::resyncs, resyncs + 1);
    EXPECT_EQ (processor.deviceSelectionMemory().restoreTicks, 150);
    EXPECT_TRUE (processor.restoredCabinetHeld());
    EXPECT_FLOAT_EQ (processor.deviceSelectionMemory().restorePositions[1], 0.25f);
    EXPECT_FLOAT_EQ (processor.deviceSelectionMemory().knownPositions[1], 0.25f);
    EXPECT_FLOAT_EQ (processor.deviceSelectionMemory().restoreDeviceValue, processor.parameters().getParameter ("preamp_device")->getValue());

    // No device is stored in the state: the first tick finds nothing to wait for.
    runTimerStep (processor);
    EXPECT_EQ (processor.deviceSelectionMemory().restoreTicks, 0);
}

TEST (PresetState, keepsEveryParameterAndTheOpeningCabinetButNothingOfThisMachine)
{
    Quiet quiet (editions::kestruneBass());
    auto& processor = quiet.processor;
    auto& state = processor.parameters().state;
    for (const char* id : { "preamp_device_dev", "preamp_meas1_pos", "preamp_meas6_pos", "cab_ir_user", "cab_ir_name", "cab_ir_from" })
        state.setProperty (id, "here", nullptr);
    setParameter (processor, "out_trim", -1.5f);

    const auto preset = processor.presetState();
    EXPECT_EQ (preset.getNumChildren(), processor.parameters().copyState().getNumChildren());
    EXPECT_FLOAT_EQ (static_cast<float> (savedstate::parameterChild (preset, "out_trim").getProperty ("value")), -1.5f);
    EXPECT_EQ (static_cast<int> (preset.getProperty ("cab_opening")), 29);
    for (const char* id : { "preamp_device_dev", "preamp_meas1_pos", "preamp_meas6_pos", "cab_ir_user", "cab_ir_name", "cab_ir_from" })
        EXPECT_FALSE (preset.hasProperty (id)) << id;
    EXPECT_TRUE (state.hasProperty ("cab_ir_user")); // the live state keeps them
}

TEST (StateRestore, anLv2PluginsStateCarriesItsBypassWhileOnAndOtherWrappersLeaveItToTheirWrapper)
{
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        const bool lv2 = wrapper == juce::AudioProcessor::wrapperType_LV2;
        SCOPED_TRACE (lv2 ? "LV2" : "VST3");
        auto source = kestrune::testing::processorIn (wrapper, editions::kestruneBass());
        source->stopTimer();
        const auto off = savedState (*source);

        source->bypass().setValueNotifyingHost (1.0f);
        const auto on = savedState (*source);
        EXPECT_EQ (on != off, lv2) << "the blob changes with the bypass";
        const std::string text (static_cast<const char*> (on.getData()), on.getSize());
        EXPECT_EQ (text.find ("bypass=\"1\"") != std::string::npos, lv2);

        // Restored on a message thread or from a host's thread, the blob sets the bypass in LV2,
        // a blob without it (one saved while it was off, or before it was carried) clears it.
        auto target = kestrune::testing::processorIn (wrapper, editions::kestruneBass());
        target->stopTimer();
        restore (*target, on);
        EXPECT_EQ (target->bypass().get(), lv2);
        target->bypass().setValueNotifyingHost (1.0f);
        restoreFromHost (*target, off);
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return target->pendingRestores() == 0; }, 5000));
        EXPECT_EQ (target->bypass().get(), ! lv2);
    }
}
