// A standalone application's window on the test's virtual screen, played as a user plays it: the
// window given the keyboard as a window manager gives it to a window it shows, then keys and
// clicks made by the X server itself (its test extension), which reach the editor only through the
// window's peer and the framework's keyboard focus. The screen has no window manager: nothing but
// the application hands the keyboard back when a popup closes.
#include "EditionArt.h"
#include "MenuCatcher.h"
#include "MessageLoop.h"
#include "ServerInput.h"
#include "StandaloneFixture.h"
#include "StandaloneWindow.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "channels/Channels.h"
#include "channels/Engine.h"
#include "channels/LineupNode.h"
#include "face/Console.h"
#include "faceplate/AmpEditor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using kestrune::testing::runMessagesUntil;

namespace
{
// What a key should do in the edition's editor, read from the processor: the reading becomes the
// target, or without one it changes.
struct KeyAct
{
    unsigned long key;
    const char* does;
    std::function<float (kestruneamp::AmpProcessor&)> reading;
    std::optional<float> target;
};

// A menu of the editor opened with a right click on a component and answered with a left click on
// one of its items, which changes a reading.
struct MenuPick
{
    std::function<juce::Component&(juce::AudioProcessorEditor&)> opener;
    const char* item;
    KeyAct does; // its key is not pressed: the item's click does it
};

struct Edition
{
    const char* code;
    const char* name;
    std::vector<KeyAct> rightAfterOpening, afterTheOptionsMenu;
    MenuPick pick;
    KeyAct afterThePick;
};

void PrintTo (const Edition& edition, std::ostream* out)
{
    *out << edition.name;
}

float activeSlot (kestruneamp::AmpProcessor& p)
{
    return static_cast<float> (p.workspace().activeSlot());
}

float parameter (kestruneamp::AmpProcessor& p, const char* id)
{
    return p.parameter (id)->getValue();
}

float gate (kestruneamp::AmpProcessor& p)
{
    return parameter (p, "gate_on");
}

float channel (kestruneamp::AmpProcessor& p)
{
    const auto& engine = dynamic_cast<kestruneamp::channels::Engine&> (*p.productEngine());
    return static_cast<float> (kestruneamp::channels::currentChannel (p, *engine.channels.lineup));
}

// A console's pick: "On" in its tuner menu switches the tuner off.
const MenuPick consoleTunerPick { [] (juce::AudioProcessorEditor& e) -> juce::Component& { return dynamic_cast<kestruneamp::face::Console&> (e).tunerFace; },
                                  "On",
                                  { 0, "the tuner menu's On switched the tuner off", [] (auto& p) { return parameter (p, "tuner_on"); }, 0.0f } };

// Each wait ends as soon as its event is in; the virtual screen can take seconds on a loaded machine.
constexpr int eventWait = 30000;

// The edition's application window over a holder of its own, with the edition art.
struct ShownApplication
{
    ShownApplication (const char* code, const char* name) : fixture (code)
    {
        fixture.startHolder();
        window = std::make_unique<kestruneamp::standalone::StandaloneWindow> (name, *fixture.holder);
    }

    bool shows() const
    {
        return runMessagesUntil ([this] { return window->isShowing() && window->getPeer() != nullptr; }, eventWait);
    }

    const kestrune::testing::EditionArt art;
    kestrune::testing::StandaloneFixture fixture;
    std::unique_ptr<kestruneamp::standalone::StandaloneWindow> window;
};

class StandaloneWindowScreen : public testing::TestWithParam<Edition>
{
};
} // namespace

TEST_P (StandaloneWindowScreen, keysActRightAfterTheWindowOpensAfterTheOptionsMenuWasUsedAndAfterAMenuPick)
{
    const auto& edition = GetParam();
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    ShownApplication application (edition.code, edition.name);
    auto& window = *application.window;
    auto& processor = application.fixture.amp();
    ASSERT_TRUE (application.shows());

    // Runs the step (a key press or a click) and waits for what it should do.
    const auto expectAct = [&] (const KeyAct& act, const char* when, const std::function<void()>& step) {
        const auto before = act.reading (processor);
        step();
        const auto done = [&] {
            const auto now = act.reading (processor);
            return act.target ? now == *act.target : now != before;
        };
        EXPECT_TRUE (runMessagesUntil (done, eventWait)) << act.does << " " << when;
    };
    const auto expectActs = [&] (const std::vector<KeyAct>& acts, const char* when) {
        for (const auto& act : acts)
            expectAct (act, when, [&] { input.press (act.key); });
    };
    const auto popupsClosed = [&window] { return kestrune::testing::windowsShownBesides (window) == 0; };

    input.focus (window.getWindowHandle());
    expectActs (edition.rightAfterOpening, "right after the window opened");

    auto& options = window.optionsButton();
    input.click (options.localPointToGlobal (options.getLocalBounds().getCentre()));
    ASSERT_TRUE (runMessagesUntil ([&window] { return kestrune::testing::windowsShownBesides (window) > 0; }, eventWait))
        << "the Options menu did not open";
    // Dismissed as Escape does; the server's Escape can reach the menu before it takes keys.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (runMessagesUntil (popupsClosed, eventWait)) << "the Options menu did not close";
    expectActs (edition.afterTheOptionsMenu, "after the Options menu");

    // The popup window takes the X keyboard focus with the click on its item; when it closes, the
    // focus falls back to the screen's root window, and only the editor itself brings it back.
    const kestrune::testing::MenuWatcher menus;
    auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (window.getContentComponent());
    ASSERT_NE (editor, nullptr);
    auto& opener = edition.pick.opener (*editor);
    input.click (opener.localPointToGlobal (opener.getLocalBounds().getCentre()), 3);
    std::optional<juce::Point<int>> item;
    const auto itemShown = [&] {
        item = menus.shown.empty() ? std::nullopt : kestrune::testing::itemOnScreen (menus.shown.back(), edition.pick.item);
        return item.has_value();
    };
    ASSERT_TRUE (runMessagesUntil (itemShown, eventWait)) << "no menu with \"" << edition.pick.item << "\" opened";
    // The framework takes no pick in a menu's first 250 ms (so that the click that opened a menu
    // never chooses in it): this pause is the framework's rule, not a wait for an event.
    kestrune::testing::pumpMessages (300);
    expectAct (edition.pick.does, "on the menu's click", [&] { input.click (*item); });
    ASSERT_TRUE (runMessagesUntil (popupsClosed, eventWait)) << "the menu did not close";
    expectActs ({ edition.afterThePick }, "after a menu pick");
}

// Edition A's faceplate and the three consoles: the register keys, the gate key and, in edition D,
// a channel key; the pick is in each editor's tuner menu.
INSTANTIATE_TEST_SUITE_P (Editions, StandaloneWindowScreen,
                          testing::Values (Edition { "Kzex",
                                                     "KestruneBass",
                                                     { { XK_c, "C chose register C", activeSlot, 2.0f } },
                                                     { { XK_b, "B chose register B", activeSlot, 1.0f }, { XK_g, "G switched the gate", gate, {} } },
                                                     { [] (juce::AudioProcessorEditor& e) -> juce::Component& {
                                                          return dynamic_cast<kestruneamp::AmpEditor&> (e).tunerStripView();
                                                      },
                                                       "MUTE",
                                                       { 0, "the tuner menu's MUTE muted the tuner", [] (auto& p) { return parameter (p, "tuner_mute"); }, 1.0f } },
                                                     { XK_a, "A chose register A", activeSlot, 0.0f } },
                                           Edition { "Qvxa",
                                                     "QuorvaleBass",
                                                     { { XK_b, "B chose register B", activeSlot, 1.0f } },
                                                     { { XK_g, "G switched the gate", gate, {} } },
                                                     consoleTunerPick,
                                                     { XK_a, "A chose register A", activeSlot, 0.0f } },
                                           Edition { "Mtwp",
                                                     "MarluneBass",
                                                     { { XK_c, "C chose register C", activeSlot, 2.0f } },
                                                     { { XK_g, "G switched the gate", gate, {} } },
                                                     consoleTunerPick,
                                                     { XK_b, "B chose register B", activeSlot, 1.0f } },
                                           Edition { "Cqlm",
                                                     "CindralBass",
                                                     { { XK_b, "B chose register B", activeSlot, 1.0f }, { XK_2, "2 chose the second channel", channel, 1.0f } },
                                                     { { XK_c, "C chose register C", activeSlot, 2.0f }, { XK_g, "G switched the gate", gate, {} } },
                                                     consoleTunerPick,
                                                     { XK_a, "A chose register A", activeSlot, 0.0f } }),
                          [] (const testing::TestParamInfo<Edition>& info) { return std::string (info.param.name); });

namespace
{
// An edition's preset menu, opened with a left click on its opener, and a key that acts.
struct PresetEdition
{
    const char* code;
    const char* name;
    std::function<juce::Component&(juce::AudioProcessorEditor&)> presetOpener;
    KeyAct afterThePrompt;
};

void PrintTo (const PresetEdition& edition, std::ostream* out)
{
    *out << edition.name;
}

// How the save prompt is closed: its Return key, or a click on one of its buttons.
enum class Closing
{
    returnKey,
    okButton,
    cancelButton
};

const char* nameOf (Closing closing)
{
    return closing == Closing::returnKey ? "Return" : closing == Closing::okButton ? "OK"
                                                                                   : "Cancel";
}

class SavePromptScreen : public testing::TestWithParam<std::tuple<PresetEdition, Closing>>
{
};

void PrintTo (Closing closing, std::ostream* out)
{
    *out << nameOf (closing);
}

// A corner of the screen outside the window. With the X focus on the root window a key goes to
// the window under the pointer: a pointer left there would hide a focus that went nowhere.
std::optional<juce::Point<int>> offTheWindow (const juce::Component& window)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    for (const auto corner : { screen.getTopLeft(), screen.getBottomRight() - juce::Point<int> (1, 1) })
        if (! window.getScreenBounds().contains (corner))
            return corner;
    return std::nullopt;
}

juce::TextButton* buttonOf (juce::AlertWindow& prompt, const juce::String& text)
{
    for (auto* child : prompt.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace

// "Save as…" from the preset menu, a name typed, the prompt closed: the prompt's window took the
// X keyboard focus, and when it goes the focus falls back to the root window, which no window
// manager hands on; the editor itself brings it back, so that the next key acts.
TEST_P (SavePromptScreen, aKeyActsRightAfterTheSavePromptCloses)
{
    const auto& [edition, closing] = GetParam();
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    ShownApplication application (edition.code, edition.name);
    auto& window = *application.window;
    auto& processor = application.fixture.amp();
    ASSERT_TRUE (application.shows());
    auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (window.getContentComponent());
    ASSERT_NE (editor, nullptr);
    input.focus (window.getWindowHandle());
    ASSERT_TRUE (runMessagesUntil ([&window] { return window.getPeer()->isFocused(); }, eventWait));

    const kestrune::testing::MenuWatcher menus;
    auto& opener = edition.presetOpener (*editor);
    input.click (opener.localPointToGlobal (opener.getLocalBounds().getCentre()));
    const auto saveAs = juce::String (juce::CharPointer_UTF8 ("Save as\xe2\x80\xa6"));
    std::optional<juce::Point<int>> item;
    ASSERT_TRUE (runMessagesUntil (
        [&] {
            item = menus.shown.empty() ? std::nullopt : kestrune::testing::itemOnScreen (menus.shown.back(), saveAs);
            return item.has_value();
        },
        eventWait))
        << "no preset menu with \"Save as\" opened";
    kestrune::testing::pumpMessages (300); // the framework takes no pick in a menu's first 250 ms
    input.click (*item);

    juce::AlertWindow* prompt = nullptr;
    ASSERT_TRUE (runMessagesUntil (
        [&] {
            prompt = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            return prompt != nullptr && prompt->getTextEditor ("v") != nullptr && prompt->getTextEditor ("v")->hasKeyboardFocus (false)
                   && prompt->getPeer() != nullptr && prompt->getPeer()->isFocused();
        },
        eventWait))
        << "the save prompt did not open with the keyboard";
    for (const auto key : { XK_r, XK_i, XK_f, XK_f })
        input.press (key);
    ASSERT_TRUE (runMessagesUntil ([&] { return prompt->getTextEditorContents ("v") == "riff"; }, eventWait)) << "the name was not typed";

    if (closing == Closing::returnKey)
        input.press (XK_Return);
    else
    {
        auto* button = buttonOf (*prompt, closing == Closing::okButton ? "OK" : "Cancel");
        ASSERT_NE (button, nullptr);
        input.click (button->localPointToGlobal (button->getLocalBounds().getCentre()));
    }
    ASSERT_TRUE (runMessagesUntil ([&window] { return kestrune::testing::windowsShownBesides (window) == 0; }, eventWait))
        << "the prompt did not close";

    const auto away = offTheWindow (window);
    ASSERT_TRUE (away.has_value()) << "the window covers the screen";
    input.move (*away);
    EXPECT_TRUE (runMessagesUntil ([&window] { return window.getPeer()->isFocused(); }, eventWait))
        << "the window did not get the X keyboard focus back after " << nameOf (closing);
    const auto& act = edition.afterThePrompt;
    ASSERT_NE (act.reading (processor), *act.target) << "already so before the key";
    input.press (act.key);
    EXPECT_TRUE (runMessagesUntil ([&] { return act.reading (processor) == *act.target; }, eventWait))
        << act.does << " after the prompt closed with " << nameOf (closing);
}

// Edition A's top bar prompt and a console's "Save as…", closed each way.
INSTANTIATE_TEST_SUITE_P (
    Editions, SavePromptScreen,
    testing::Combine (testing::Values (PresetEdition { "Kzex",
                                                       "KestruneBass",
                                                       [] (juce::AudioProcessorEditor& e) -> juce::Component& {
                                                           return dynamic_cast<kestruneamp::AmpEditor&> (e).topBar().presetCell.item;
                                                       },
                                                       { XK_3, "3 chose register C", activeSlot, 2.0f } },
                                       PresetEdition { "Cqlm",
                                                       "CindralBass",
                                                       [] (juce::AudioProcessorEditor& e) -> juce::Component& {
                                                           return dynamic_cast<kestruneamp::face::Console&> (e).presetLegend;
                                                       },
                                                       { XK_b, "B chose register B", activeSlot, 1.0f } }),
                      testing::Values (Closing::returnKey, Closing::okButton, Closing::cancelButton)),
    [] (const testing::TestParamInfo<std::tuple<PresetEdition, Closing>>& info) {
        return std::string (std::get<0> (info.param).name) + "_" + nameOf (std::get<1> (info.param));
    });
