#include "ConsoleFixture.h"
#include "IrFileBytes.h"

#include "cabir/IrLibrary.h"
#include "chrome/UiServices.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::console::consolePlaces;
using kestrune::testing::console::ConsoleRig;

namespace
{
// Answers every dialog at once and keeps what was shown.
struct RecordingServices : UiServices
{
    void showMessage (juce::Component&, bool warning, const juce::String& title, const juce::String& message) override
    {
        messages.push_back ({ warning, title, message });
    }
    void askQuestion (juce::Component&, const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                      std::function<void (bool)> answer) override
    {
        answer (false);
    }
    void askText (juce::Component&, const juce::String&, const juce::String&, std::function<void (const juce::String&)>) override {}
    void chooseFiles (ChooserSlot&, const FileQuery&, std::function<void (const juce::Array<juce::File>&)> chosen) override { chosen ({}); }
    bool openPage (const juce::String& url) override
    {
        pages.add (url);
        return true;
    }

    struct Message
    {
        bool warning;
        juce::String title, message;
    };
    std::vector<Message> messages;
    juce::StringArray pages;
};

// A console whose edition keeps the key "K" for itself.
struct KeyHookConsole : face::Console
{
    using face::Console::Console;
    bool keyHook (const juce::KeyPress& key) override { return key.getTextCharacter() == 'k' || key.getTextCharacter() == 'a'; }
};

const juce::ModifierKeys command (juce::ModifierKeys::commandModifier);
const juce::ModifierKeys commandShift (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

juce::KeyPress letter (juce::juce_wchar c, juce::ModifierKeys mods = {})
{
    return juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toUpperCase (c)), mods, c);
}

const kestruneamp::Product& fileModeProduct()
{
    return kestrune::testing::withChannelEngine<editions::quorvaleBass, kestrune::testing::channels::fileModeLineup>();
}
} // namespace

TEST (ConsoleEvents, answersItsKeysInOrder)
{
    ConsoleRig rig;
    auto& workspace = rig.processor->workspace();
    auto* gain = rig.processor->parameter ("preamp_gain");

    // One undo step: the gain moved from its start.
    const float start = gain->getValue();
    gain->setValueNotifyingHost (start > 0.5f ? 0.1f : 0.9f);
    const float moved = gain->getValue();
    for (int i = 0; i < 13; ++i)
        workspace.tick();
    ASSERT_EQ (workspace.activeHistory().undoSteps.size(), 1u);

    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool handled;
        float gainAfter; // the gain's normalised value after the key
        int slotAfter;
    };
    const std::vector<Case> cases {
        { "Ctrl+Z undoes", letter ('z', command), true, start, 0 },
        { "Ctrl+Shift+Z redoes", letter ('z', commandShift), true, moved, 0 },
        { "Ctrl+Z again", letter ('z', command), true, start, 0 },
        { "Ctrl+Y redoes", letter ('y', command), true, moved, 0 },
        { "F11 is handled in the plug-in too", juce::KeyPress (juce::KeyPress::F11Key), true, moved, 0 },
        { "Escape outside full screen", juce::KeyPress (juce::KeyPress::escapeKey), false, moved, 0 },
        { "E", letter ('e'), false, moved, 0 },
        { "Shift+A", letter ('a', shift), false, moved, 0 },
        { "B selects slot 1", letter ('b'), true, moved, 1 },
        { "C selects slot 2", letter ('c'), true, moved, 2 },
        { "D selects slot 3", letter ('d'), true, moved, 3 },
        { "A selects slot 0", letter ('a'), true, moved, 0 },
        { "G switches the gate", letter ('g'), true, moved, 0 },
        { "И as B", letter (0x0438), true, moved, 1 },
        { "С as C", letter (0x0441), true, moved, 2 },
        { "В as D", letter (0x0432), true, moved, 3 },
        { "Ф as A", letter (0x0444), true, moved, 0 },
        { "П as G", letter (0x043F), true, moved, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (rig->keyPressed (c.key), c.handled) << c.what;
        EXPECT_FLOAT_EQ (gain->getValue(), c.gainAfter) << c.what;
        EXPECT_EQ (workspace.activeSlot(), c.slotAfter) << c.what;
        EXPECT_FALSE (rig->fullScreen) << c.what;
    }

    // The edition's keys come before the console's letters.
    auto look = cindral::faceLook();
    rig.console.reset();
    KeyHookConsole hooked (*rig.processor, std::make_unique<kestrune::testing::console::FlatPicture>(), consolePlaces(), look);
    EXPECT_TRUE (hooked.keyPressed (letter ('k')));
    EXPECT_TRUE (hooked.keyPressed (letter ('b')));
    EXPECT_EQ (workspace.activeSlot(), 1);
    EXPECT_TRUE (hooked.keyPressed (letter ('a')));
    EXPECT_EQ (workspace.activeSlot(), 1);
}

TEST (ConsoleEvents, scalesTheFaceIntoTheWindowAndPaintsTheMarginsBlack)
{
    ConsoleRig rig;
    auto& console = *rig;
    console.setBounds (0, 0, 2000, 941);
    ASSERT_EQ (console.getWidth(), 2000);
    EXPECT_FLOAT_EQ (console.face.getTransform().mat00, 1.0f);
    EXPECT_FLOAT_EQ (console.face.getTransform().mat02, 164.0f);
    EXPECT_FLOAT_EQ (console.face.getTransform().mat12, 0.0f);

    juce::Image image (juce::Image::ARGB, 2000, 941, true);
    {
        juce::Graphics g (image);
        console.paint (g);
    }
    // Black outside (165, 1, 1670, 939), untouched inside.
    const std::pair<juce::Point<int>, bool> probes[] {
        { { 164, 470 }, true },
        { { 165, 470 }, false },
        { { 1834, 470 }, false },
        { { 1835, 470 }, true },
        { { 1000, 0 }, true },
        { { 1000, 1 }, false },
        { { 1000, 939 }, false },
        { { 1000, 940 }, true },
    };
    for (const auto& [at, black] : probes)
        EXPECT_EQ (image.getPixelAt (at.x, at.y), black ? juce::Colour (0xFF000000u) : juce::Colour (0x00000000u)) << at.toString();

    // A window of the face's own aspect has no margin.
    console.setBounds (0, 0, 1024, 576);
    juce::Image plain (juce::Image::ARGB, 1024, 576, true);
    {
        juce::Graphics g (plain);
        console.paint (g);
    }
    EXPECT_EQ (plain.getPixelAt (0, 0), juce::Colour (0x00000000u));
    EXPECT_EQ (plain.getPixelAt (1023, 575), juce::Colour (0x00000000u));
}

TEST (ConsoleEvents, importsDroppedCabinetsAndRefusesTheOnesTooLargeForASession)
{
    RecordingServices services;
    const ScopedUiServices scope (services);
    ConsoleRig rig (consolePlaces(), kestrune::testing::channels::devicesFor (kestrune::testing::channels::fileModeLineup()),
                    fileModeProduct());
    auto& console = *rig;

    const auto drops = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("console-drops");
    drops.deleteRecursively();
    drops.createDirectory();
    const auto small = drops.getChildFile ("small room.wav");
    std::vector<float> samples (256, 0.0f);
    samples[0] = 0.8f;
    small.replaceWithData (kestrune::testing::wavBytes (samples, { 24, false, 1, 48000.0 }).getData(),
                           kestrune::testing::wavBytes (samples, { 24, false, 1, 48000.0 }).getSize());
    const auto big = drops.getChildFile ("huge hall.wav");
    {
        juce::MemoryBlock bytes (9 * 1024 * 1024, true);
        big.replaceWithData (bytes.getData(), bytes.getSize());
    }

    EXPECT_TRUE (console.isInterestedInFileDrag ({ big.getFullPathName(), small.getFullPathName() }));
    console.fileDragEnter ({ small.getFullPathName() }, 10, 10);
    EXPECT_EQ (console.nameTag.text, "DROP TO ADD A CABINET");
    console.filesDropped ({ small.getFullPathName(), big.getFullPathName() }, 10, 10);
    EXPECT_TRUE (console.nameTag.text.isEmpty());

    const auto folder = device::IrLibrary::userFolder ("Bass IRs");
    const int chosen = console.channels.irIndex();
    ASSERT_GE (chosen, console.channels.factoryCount);
    EXPECT_TRUE (juce::File (console.channels.irFiles[chosen]).isAChildOf (folder));
    EXPECT_FALSE (folder.getChildFile ("huge hall.wav").exists());
    EXPECT_TRUE (console.channels.isCabOn());
    ASSERT_EQ (services.messages.size(), 1u);
    EXPECT_TRUE (services.messages[0].warning);
    EXPECT_EQ (services.messages[0].title, "Not added");
    EXPECT_EQ (services.messages[0].message,
               "huge hall.wav\n\nA cabinet is kept inside the session it plays in, and an IR over 8 MB does not fit.");

    // A file already in the user folder changes nothing.
    const auto list = console.channels.irFiles;
    console.importCabs ({ console.channels.irFiles[chosen] });
    EXPECT_EQ (console.channels.irFiles, list);
    EXPECT_EQ (services.messages.size(), 1u);
    drops.deleteRecursively();
}

TEST (ConsoleEvents, aLineUpOfDrawnCabinetsTakesNoFiles)
{
    ConsoleRig rig;
    const auto wav = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("drawn.wav");
    wav.replaceWithText ("RIFF");
    EXPECT_FALSE (rig->isInterestedInFileDrag ({ wav.getFullPathName() }));
    wav.deleteFile();
}

TEST (ConsoleEvents, colourTheLoadAndSayTheMemoryByTheirThresholds)
{
    auto places = consolePlaces();
    places.statusColour = juce::Colour();
    const auto ink = cindral::faceLook().ink;
    EXPECT_EQ (face::Console::loadColourOf (81.0f, places, ink), ink.state);
    EXPECT_EQ (face::Console::loadColourOf (51.0f, places, ink), ink.value);
    EXPECT_EQ (face::Console::loadColourOf (50.0f, places, ink), face::inkStatusColour (ink));
    places.statusColour = juce::Colour (0xFF102030u);
    EXPECT_EQ (face::Console::loadColourOf (81.0f, places, ink), ink.state);
    EXPECT_EQ (face::Console::loadColourOf (51.0f, places, ink), places.statusColour.interpolatedWith (ink.state, 0.5f));
    EXPECT_EQ (face::Console::loadColourOf (50.0f, places, ink), places.statusColour);

    EXPECT_EQ (face::Console::memoryText (123.2), "123 MB");
    EXPECT_EQ (face::Console::memoryText (999.4), "999 MB");
    EXPECT_EQ (face::Console::memoryText (1228.8), "1.2 GB");

    // The plug-in shows no MEM legend; a footprint shows it from the next memory tick.
    ConsoleRig rig;
    EXPECT_FALSE (rig->memoryLegend.isVisible());
    rig->footprint = [] { return std::uint64_t { 123 } * 1048576u; };
    for (int i = 0; i < 4; ++i)
        rig->timerCallback();
    EXPECT_TRUE (rig->memoryLegend.isVisible());
    EXPECT_EQ (rig->memoryLegend.valueText, "123 MB");
    EXPECT_EQ (rig->loadLegend.text, "CPU");
}

TEST (ConsoleEvents, selectsOnlyChannelsOfItsLineUp)
{
    ConsoleRig rig;
    const int count = static_cast<int> (rig->channels.lineup->channels.size());
    ASSERT_GE (count, 2);
    rig->selectChannel (1);
    EXPECT_EQ (rig.processor.active(), 1);
    for (const int outside : { -1, count })
    {
        rig->selectChannel (outside);
        EXPECT_EQ (rig.processor.active(), 1) << outside;
    }
}

TEST (ConsoleEvents, theEmblemOpensTheProductPageThroughTheServices)
{
    RecordingServices services;
    const ScopedUiServices scope (services);
    ConsoleRig rig;
    rig->emblem.onClick();
    ASSERT_EQ (services.pages.size(), 1);
    EXPECT_TRUE (services.pages[0].startsWith ("https://"));
}
