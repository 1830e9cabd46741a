#include "AllocationCounter.h"
#include "ConsoleFixture.h"
#include "ChannelMidi.h"

#include "channels/LineupNode.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::console::consolePlaces;

namespace
{
// A console that records what reaches its MIDI switch.
struct SwitchConsole : face::Console
{
    using face::Console::Console;
    void midiSwitch (bool on) override { switches.push_back (on); }
    std::vector<bool> switches;
};

// Edition D's processor with two-knob devices (bass and treble, no middle band) and the console,
// the processor prepared so that MIDI reaches its record through processBlock.
struct MidiRig
{
    MidiRig() : processor (kestrune::testing::cindralProduct(), kestrune::testing::console::twoKnobDevices())
    {
        processor->prepareToPlay (48000.0, 64);
        auto look = cindral::faceLook();
        console = std::make_unique<SwitchConsole> (*processor, std::make_unique<kestrune::testing::console::FlatPicture>(),
                                                   consolePlaces(), look);
        console->pulse.stopTimer(); // the test polls by hand
    }
    ~MidiRig() { processor->releaseResources(); }

    // One block carrying the events, then one poll.
    void play (const std::vector<juce::MidiMessage>& events)
    {
        kestrune::testing::playMidi (*processor, events);
        console->pollMidi();
    }

    float normalised (const juce::String& id) { return processor->parameter (id)->getValue(); }
    juce::String toneId (int band)
    {
        auto& model = console->channels;
        const int channel = channels::currentChannel (*processor, *model.lineup);
        return model.toneParameter (channel, model.toneIndex (channel, band));
    }

    kestrune::testing::ConsoleProcessor processor;
    std::unique_ptr<SwitchConsole> console;
};

juce::MidiMessage cc (int controller, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, controller, value);
}
} // namespace

TEST (ConsoleMidi, programChangesSelectChannelsOfTheLineUp)
{
    MidiRig rig;
    const int count = static_cast<int> (rig.console->channels.lineup->channels.size());
    rig.console->selectChannel (1);
    rig.play ({ juce::MidiMessage::programChange (3, 0) });
    EXPECT_EQ (rig.processor.active(), 0);
    rig.play ({ juce::MidiMessage::programChange (1, count) });
    EXPECT_EQ (rig.processor.active(), 0);
}

TEST (ConsoleMidi, controllersDriveTheFiltersTheDriveAndTheToneBands)
{
    MidiRig rig;
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> events;
        juce::String id;
        float expected;
    };
    const std::vector<Case> cases {
        { "CC21 at 64 turns the high-pass on", { cc (21, 64) }, "cab_hpf_on", 1.0f },
        { "CC21 at 63 turns it off", { cc (21, 63, 9) }, "cab_hpf_on", 0.0f },
        { "CC22 at 127 turns the low-pass on", { cc (22, 127) }, "cab_lpf_on", 1.0f },
        { "CC23 at 127 is the full drive", { cc (23, 127) }, "preamp_gain", 1.0f },
        { "CC23 at 0 is none", { cc (23, 0) }, "preamp_gain", 0.0f },
        { "the latest value in one block wins", { cc (23, 127), cc (23, 0) }, "preamp_gain", 0.0f },
        { "CC24 at 64 is the bass band's middle", { cc (24, 64) }, rig.toneId (0), 0.5f },
        { "CC26 at 127 is the treble band's top", { cc (26, 127) }, rig.toneId (2), 1.0f },
    };
    for (const auto& c : cases)
    {
        rig.play (c.events);
        EXPECT_NEAR (rig.normalised (c.id), c.expected, 1.0e-6f) << c.what;
    }

    // A middle band the device lacks is skipped; the other bands of the poll still apply.
    ASSERT_EQ (rig.console->channels.toneIndex (rig.processor.active(), 1), -1);
    rig.play ({ cc (24, 0), cc (25, 127), cc (26, 0) });
    EXPECT_NEAR (rig.normalised (rig.toneId (0)), 0.0f, 1.0e-6f);
    EXPECT_NEAR (rig.normalised (rig.toneId (2)), 0.0f, 1.0e-6f);
}

TEST (ConsoleMidi, aPollIsOneSilentWorkspaceChange)
{
    MidiRig rig;
    auto& workspace = rig.processor->workspace();
    rig.play ({ cc (21, 127), cc (23, 100), cc (24, 20) });
    EXPECT_EQ (workspace.changeDepthNow(), 0);
    for (int i = 0; i < 13; ++i)
        workspace.tick();
    EXPECT_TRUE (workspace.activeHistory().undoSteps.empty());

    rig.play ({ cc (20, 64) });
    rig.play ({ cc (20, 63) });
    EXPECT_EQ (rig.console->switches, (std::vector<bool> { true, false }));
    EXPECT_EQ (workspace.changeDepthNow(), 0);
}

// While a console is open its poll is the only one: the processor's timer leaves the records to
// it, so a value acts once and through the console (its edition switch hears controller 20). Once
// the console has closed, the processor's timer takes the MIDI over.
TEST (ConsoleMidi, whileAConsoleIsOpenOnlyItsPollTakesTheRecords)
{
    MidiRig rig;
    kestrune::testing::playMidi (*rig.processor, { cc (20, 127), cc (23, 0), juce::MidiMessage::programChange (1, 0) });

    kestrune::testing::runTimerStep (*rig.processor);
    EXPECT_EQ (rig.processor->midiController (20), 127);
    EXPECT_EQ (rig.processor->midiController (23), 0);
    EXPECT_EQ (rig.processor->midiProgram(), 0);

    rig.console->pollMidi();
    kestrune::testing::runTimerStep (*rig.processor);
    EXPECT_EQ (rig.console->switches, std::vector<bool> { true });
    EXPECT_EQ (rig.processor.active(), 0);
    EXPECT_NEAR (rig.normalised ("preamp_gain"), 0.0f, 1.0e-6f);

    rig.console = nullptr;
    kestrune::testing::playMidi (*rig.processor, { cc (23, 127) });
    kestrune::testing::runTimerStep (*rig.processor);
    EXPECT_NEAR (rig.normalised ("preamp_gain"), 1.0f, 1.0e-6f);
}

// With a console open, a foot controller's channel and drive are one undo step in every console
// edition, and the console's UNDO key brings back the channel, the drive, the cabinet that played
// and its caption.
TEST (ConsoleMidi, aChannelAndADriveSentTogetherAreOneUndoStepThatBringsBackTheCabinetShown)
{
    const auto editions = kestrune::testing::engineEditions();
    const face::Places places[] { face::plainPlaces (quor::facePlaces()), face::plainPlaces (fathomel::facePlaces()), consolePlaces() };
    for (size_t i = 0; i < editions.size(); ++i)
    {
        SCOPED_TRACE (editions[i].label);
        kestrune::testing::console::ConsoleRig rig (places[i], editions[i].devices(), editions[i].product());
        rig->pulse.stopTimer(); // the test polls by hand
        rig.processor->prepareToPlay (48000.0, 64);
        const auto caption = rig->cabLegend.valueText;
        kestrune::testing::expectChannelAndDriveAsOneUndoStep (
            rig.processor, [&] { rig->pollMidi(); },
            [&] {
                rig->undoKey->onClick();
                kestrune::testing::runTimerStep (*rig.processor);
            });
        EXPECT_EQ (rig->cabLegend.valueText, caption);
        rig.processor->releaseResources();
    }
}

TEST (ConsoleMidi, anIdlePollAllocatesNothing)
{
    MidiRig rig;
    rig.console->pollMidi();
    const kestrune::testing::ScopedAllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        rig.console->pollMidi();
    EXPECT_EQ (counter.count(), 0);
}
