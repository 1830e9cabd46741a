#include "faceplate/webexport/WebFaceplate.h"

#include "EditorFixture.h"
#include "ExportTestHelpers.h"
#include "LiveShotFiles.h"
#include "MessageLoop.h"
#include "tables/Palette.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
struct ChildRun
{
    bool finished = false;
    juce::uint32 exitCode = 0;
    double seconds = 0.0;
    juce::String delays; // the delays the run asked for, in milliseconds, one a line
};

// Runs the live shot's application side (its own process: the shot may stop the message loop)
// with the wrapper type and the environment variables given; it waits a tenth of each delay.
ChildRun runApplication (const juce::String& wrapper, const juce::StringArray& variables)
{
    const auto delays = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("delays", ".txt");
    juce::StringArray arguments { KESTRUNE_LIVE_SHOT_CHILD, wrapper, "KESTRUNE_TEST_DELAYS=" + delays.getFullPathName() };
    arguments.addArray (variables);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::ChildProcess child;
    ChildRun run;
    if (! child.start (arguments, 0))
        return run;
    run.finished = child.waitForProcessToFinish (90000);
    if (! run.finished)
        child.kill();
    run.exitCode = child.getExitCode();
    run.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    run.delays = delays.loadFileAsString();
    return run;
}

juce::File shotFolder (const juce::String& name)
{
    const auto parent = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    parent.deleteRecursively();
    return parent.getChildFile ("shot");
}
} // namespace

// The shot also leaves the user's saved state as it found it: the processor's state the
// application saves as it quits, and the machine settings, byte for byte.
TEST (LiveShotProcess, aStandaloneShotWritesBothPicturesAndDoneThenEndsTheApplication)
{
    const auto folder = shotFolder ("live-standalone");
    const auto riff = kestrune::testing::writeRiff (folder.getSiblingFile ("riff.wav"), 2, 48000.0, 9600);

    // The user's sound as an earlier run saved it: settled on its drawn default cabinet, whose
    // response the state carries, with a few controls moved.
    const auto stateFile = folder.getSiblingFile ("state.bin");
    juce::MemoryBlock savedState;
    {
        kestruneamp::AmpProcessor user (kestrune::testing::editionWithEditor());
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&user] { return user.parameters().state.hasProperty ("cab_ir_user"); }, 60000));
        for (const auto& [id, plain] : { std::pair { "preamp_gain", 3.5f }, { "delay_mix", 12.0f }, { "preamp_eq_lo_db", -2.0f } })
            if (auto* parameter = user.parameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        user.getStateInformation (savedState);
    }
    ASSERT_TRUE (stateFile.replaceWithData (savedState.getData(), savedState.getSize()));
    const auto& store = wendmark::appkit::SettingsStore::forProduct (kestrune::testing::editionWithEditor());
    store.set ("show_spectra", false);
    juce::MemoryBlock savedSettings;
    ASSERT_TRUE (store.settingsFile().loadFileAsData (savedSettings));

    const auto run = runApplication ("standalone", { "KESTRUNEAMP_LIVE_SHOT=" + folder.getFullPathName(),
                                                     "KESTRUNEAMP_LIVE_SHOT_DI=" + riff.getFullPathName(),
                                                     "KESTRUNEAMP_LIVE_SHOT_PACK=Nothing Here",
                                                     "KESTRUNEAMP_LIVE_SHOT_SCALE=x",
                                                     "KESTRUNE_LIVE_CHILD_STATE=" + stateFile.getFullPathName() });
    ASSERT_TRUE (run.finished);
    juce::MemoryBlock stateAfter, settingsAfter;
    EXPECT_TRUE (stateFile.loadFileAsData (stateAfter));
    EXPECT_TRUE (stateAfter == savedState) << "the shot's pose was saved over the user's sound";
    EXPECT_TRUE (store.settingsFile().loadFileAsData (settingsAfter));
    EXPECT_TRUE (settingsAfter == savedSettings);
    EXPECT_EQ (run.exitCode, 0u);
    EXPECT_EQ (run.delays, "3000\n9000\n"); // three seconds to the start, nine of riff
    EXPECT_EQ (folder.getChildFile ("done.txt").loadFileAsString(), "done");
    EXPECT_EQ (folder.getChildFile ("no-pack.txt").loadFileAsString(), "no channel named Nothing Here; played what was up");

    // Scale 1: the stage as it stands, 712 units high on the bass layout.
    const auto face = juce::PNGImageFormat::loadFrom (folder.getChildFile ("live.png"));
    const auto wide = juce::PNGImageFormat::loadFrom (folder.getChildFile ("live-16x9.png"));
    ASSERT_TRUE (face.isValid());
    ASSERT_TRUE (wide.isValid());
    EXPECT_EQ (face.getHeight(), 712);
    EXPECT_EQ (wide.getHeight(), face.getHeight() + 196);
    EXPECT_EQ (wide.getWidth(), juce::roundToInt (wide.getHeight() * 16.0 / 9.0));
    EXPECT_EQ (wide.getPixelAt (2, 2), theme::ground);
    const int x = (wide.getWidth() - face.getWidth()) / 2, y = (wide.getHeight() - face.getHeight()) / 2;
    EXPECT_EQ (wide.getPixelAt (x + face.getWidth() / 2, y + face.getHeight() / 2), face.getPixelAt (face.getWidth() / 2, face.getHeight() / 2));
    EXPECT_TRUE (kestrune::testing::allInside (folder, { "riff.wav", "state.bin" }));
    std::cout << "live shot: " << run.seconds << " s, face " << face.getWidth() << " x " << face.getHeight() << "\n";
}

TEST (LiveShotProcess, aMissingRiffIsNotedInDoneAndEndsTheApplicationAtOnce)
{
    const auto folder = shotFolder ("live-no-riff");
    const auto riff = folder.getSiblingFile ("missing.wav");
    const auto run = runApplication ("standalone", { "KESTRUNEAMP_LIVE_SHOT=" + folder.getFullPathName(),
                                                     "KESTRUNEAMP_LIVE_SHOT_DI=" + riff.getFullPathName() });
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0u);
    EXPECT_EQ (run.delays, "3000\n");
    EXPECT_EQ (folder.getChildFile ("done.txt").loadFileAsString(), "no riff: " + riff.getFullPathName());
    EXPECT_FALSE (folder.getChildFile ("live.png").exists());
}

TEST (LiveShotProcess, aPlugInsShotLeavesTheHostsLoopRunning)
{
    const auto folder = shotFolder ("live-plug-in");
    const auto riff = kestrune::testing::writeRiff (folder.getSiblingFile ("riff.wav"), 1, 44100.0, 100);
    const auto run = runApplication ("lv2", { "KESTRUNEAMP_LIVE_SHOT=" + folder.getFullPathName(),
                                              "KESTRUNEAMP_LIVE_SHOT_DI=" + riff.getFullPathName() });
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0u);
    EXPECT_EQ (folder.getChildFile ("done.txt").loadFileAsString(), "done");
    EXPECT_TRUE (folder.getChildFile ("live.png").existsAsFile());
    EXPECT_TRUE (folder.getSiblingFile ("loop-ran-on.txt").existsAsFile());
}
