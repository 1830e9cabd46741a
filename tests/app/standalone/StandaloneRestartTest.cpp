#include "EngineFixture.h"
#include "MessageLoop.h"
#include "ScopedVariable.h"
#include "StandaloneFixture.h"

#include "editions/b/QuorEditor.h"
#include "editions/c/FathomelEditor.h"
#include "editions/d/CindralEditor.h"
#include "face/Console.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace kestruneamp;
namespace fixtures = kestrune::testing;

// A console edition as its application starts it: its code, its product (the folder of its art
// and of the devices written for the test), the variable that names its art folder, its line-up
// and its editor's cabinet screen.
struct Edition
{
    const char* label;
    const char* code;
    const char* name;
    const char* artVariable;
    const channels::Lineup& (*lineup)();
    cindral::CabinetScreen& (*screen) (juce::AudioProcessorEditor&);
};

template <typename Editor>
cindral::CabinetScreen& screenOf (juce::AudioProcessorEditor& editor)
{
    return dynamic_cast<Editor&> (editor).cabinetScreen;
}

const Edition editions[] = {
    { "B", "Qvxa", "QuorvaleBass", "QUOR_ART_DIR", quor::lineup, screenOf<quor::QuorEditor> },
    { "C", "Mtwp", "MarluneBass", "FATHOMEL_ART_DIR", fathomel::lineup, screenOf<fathomel::FathomelEditor> },
    { "D", "Cqlm", "CindralBass", "CINDRAL_ART_DIR", cindral::lineup, screenOf<cindral::CindralEditor> },
};

// The edition's application over a settings file in the test's home: started, its editor opened,
// and quit as the application quits (the editor closed, the processor's state written into the
// settings file, the file saved), then started again over what the file holds.
class Application : public fixtures::StandaloneFixture
{
public:
    explicit Application (const Edition& e)
        : StandaloneFixture ((settingsFile().deleteFile(), e.code)), edition (e),
          art (e.artVariable, juce::File (KESTRUNE_EDITION_ART).getChildFile (e.name).getFullPathName().toStdString()),
          devices (e.name, fixtures::channels::devicesFor (e.lineup()))
    {
    }

    // As the application starts: the holder restores the state, then the window opens the editor
    // at once, before any message is dispatched.
    void start()
    {
        startHolder();
        editor.reset (amp().createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<face::Console*> (editor.get()), nullptr) << "a console opens, not the factory-missing page";
        settle();
    }

    void quit()
    {
        editor = nullptr;
        holder->savePluginState();
        holder = nullptr;
        reopenSettings();
    }

    face::Console& console() { return dynamic_cast<face::Console&> (*editor); }
    channels::Channels& model() { return console().channels; }
    int channel() { return channels::currentChannel (amp(), *model().lineup); }

    // Every cabinet render asked for so far lands (or is dropped) on the message thread.
    void settle()
    {
        ASSERT_TRUE (fixtures::runMessagesUntil ([this] { return amp().cabSynthPool().getNumJobs() == 0; }, 20000));
        fixtures::drainMessages();
    }

    // The player picks a cabinet on the console's cabinet screen, as its drag and release do.
    void pickCabinet (int slot)
    {
        auto& screen = edition.screen (*editor);
        screen.onPick (slot);
        screen.onCommit (slot);
        settle();
    }

    juce::String caption()
    {
        auto& screen = edition.screen (*editor);
        screen.refreshCaption();
        return screen.caption != nullptr ? screen.caption->text : juce::String();
    }

    // The cabinet the processor plays: the description its choice was rendered from, when the
    // state embeds a response for it.
    juce::String playing()
    {
        const auto choice = amp().currentCabIr();
        return choice.embedded != nullptr ? choice.from : juce::String();
    }

    const Edition& edition;
    fixtures::ScopedVariable art;
    fixtures::ScopedQuickCabinets cabinets;
    fixtures::ScopedDevices devices;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// A console application quit and started again shows and plays, in every register and channel,
// the cabinet it was left with: the restored state's cabinet is not replaced by the default one
// that the fresh processor asked for before the state came back.
TEST (StandaloneRestart, everyRegisterAndChannelComeBackWithTheCabinetItWasLeftWith)
{
    for (const auto& edition : editions)
    {
        SCOPED_TRACE (edition.label);
        Application app (edition);
        app.start();
        const auto& lineup = *app.model().lineup;
        const int first = app.channel();
        const int second = (first + 1) % static_cast<int> (lineup.channels.size());
        ASSERT_NE (lineup.channels[static_cast<size_t> (first)].cabinetSlot, 4);

        // Register A: the first channel on cabinet 2. Register B: the second channel on cabinet 4.
        app.pickCabinet (2);
        const auto captionOf2 = app.caption();
        ASSERT_EQ (app.playing(), app.model().cabinetText (2));
        app.amp().workspace().selectSlot (1);
        app.console().selectChannel (second);
        app.settle();
        app.pickCabinet (4);
        const auto captionOf4 = app.caption();
        ASSERT_EQ (app.playing(), app.model().cabinetText (4));
        ASSERT_NE (captionOf2, captionOf4);
        app.quit();

        app.start();
        EXPECT_EQ (app.amp().workspace().activeSlot(), 1);
        EXPECT_EQ (app.channel(), second);
        EXPECT_EQ (app.model().currentCabinet(), 4);
        EXPECT_EQ (app.playing(), app.model().cabinetText (4));
        EXPECT_EQ (app.caption(), captionOf4);

        // The first channel of register B: the pair's cabinet where the channels share one, else
        // its own from register A.
        const int firstsSlot = lineup.pairedChannels ? 4 : 2;
        app.console().selectChannel (first);
        app.settle();
        EXPECT_EQ (app.playing(), app.model().cabinetText (firstsSlot));
        EXPECT_EQ (app.caption(), firstsSlot == 4 ? captionOf4 : captionOf2);

        app.amp().workspace().selectSlot (0);
        app.settle();
        EXPECT_EQ (app.channel(), first);
        EXPECT_EQ (app.playing(), app.model().cabinetText (2));
        EXPECT_EQ (app.caption(), captionOf2);
    }
}
} // namespace
