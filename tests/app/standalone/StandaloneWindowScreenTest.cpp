// A standalone application's window on the test's virtual screen, played as a user plays it: the
// window given the keyboard as a window manager gives it to a window it shows, then keys and
// clicks made by the X server itself (its test extension), which reach the editor only through the
// window's peer and the framework's keyboard focus.
#include "MessageLoop.h"
#include "ScopedVariable.h"
#include "ServerInput.h"
#include "StandaloneFixture.h"
#include "StandaloneWindow.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "channels/Channels.h"
#include "channels/Engine.h"
#include "channels/LineupNode.h"

#include <functional>
#include <optional>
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

struct Edition
{
    const char* code;
    const char* name;
    std::vector<KeyAct> rightAfterOpening, afterTheOptionsMenu;
};

void PrintTo (const Edition& edition, std::ostream* out)
{
    *out << edition.name;
}

float activeSlot (kestruneamp::AmpProcessor& p)
{
    return static_cast<float> (p.workspace().activeSlot());
}

float gate (kestruneamp::AmpProcessor& p)
{
    return p.parameter ("gate_on")->getValue();
}

float channel (kestruneamp::AmpProcessor& p)
{
    const auto& engine = dynamic_cast<kestruneamp::channels::Engine&> (*p.productEngine());
    return static_cast<float> (kestruneamp::channels::currentChannel (p, *engine.channels.lineup));
}

// Each wait ends as soon as its event is in; the virtual screen can take seconds on a loaded machine.
constexpr int eventWait = 30000;

class StandaloneWindowScreen : public testing::TestWithParam<Edition>
{
};
} // namespace

TEST_P (StandaloneWindowScreen, keysActRightAfterTheWindowOpensAndAfterTheOptionsMenuWasUsed)
{
    const auto& edition = GetParam();
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    const kestrune::testing::ScopedVariable art { "CINDRAL_ART_DIR",
                                                  juce::File (KESTRUNE_EDITION_ART).getChildFile ("CindralBass").getFullPathName().toStdString() };
    kestrune::testing::StandaloneFixture fixture (edition.code);
    fixture.startHolder();
    kestruneamp::standalone::StandaloneWindow window (edition.name, *fixture.holder);
    auto& processor = fixture.amp();
    ASSERT_TRUE (runMessagesUntil ([&window] { return window.isShowing() && window.getPeer() != nullptr; }, eventWait));

    const auto expectActs = [&] (const std::vector<KeyAct>& acts, const char* when) {
        for (const auto& act : acts)
        {
            const auto before = act.reading (processor);
            input.press (act.key);
            const auto done = [&] {
                const auto now = act.reading (processor);
                return act.target ? now == *act.target : now != before;
            };
            EXPECT_TRUE (runMessagesUntil (done, eventWait)) << act.does << " " << when;
        }
    };

    input.focus (window.getWindowHandle());
    expectActs (edition.rightAfterOpening, "right after the window opened");

    auto& options = window.optionsButton();
    // Now and then (about one run in fifteen) the framework never sees the virtual server's press
    // on the title bar, whatever the pause after the move (the click counter stays put): a click
    // that opened nothing within five seconds is given again, as a player would.
    const auto menuShown = [&window] { return kestrune::testing::windowsShownBesides (window) > 0; };
    bool shown = false;
    for (int click = 0; click < 3 && ! shown; ++click)
    {
        input.click (options.localPointToGlobal (options.getLocalBounds().getCentre()));
        shown = runMessagesUntil (menuShown, click < 2 ? 5000 : eventWait);
    }
    ASSERT_TRUE (shown) << "the Options menu did not open";
    // Dismissed as Escape does; the server's Escape can reach the menu before it takes keys.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (runMessagesUntil ([&window] { return kestrune::testing::windowsShownBesides (window) == 0; }, eventWait))
        << "the Options menu did not close";
    expectActs (edition.afterTheOptionsMenu, "after the Options menu");
}

// Edition A's faceplate and edition D's console: the register keys, the gate key and, in the
// console, a channel key.
INSTANTIATE_TEST_SUITE_P (Editions, StandaloneWindowScreen,
                          testing::Values (Edition { "Kzex",
                                                     "KestruneBass",
                                                     { { XK_c, "C chose register C", activeSlot, 2.0f } },
                                                     { { XK_b, "B chose register B", activeSlot, 1.0f }, { XK_g, "G switched the gate", gate, {} } } },
                                           Edition { "Cqlm",
                                                     "CindralBass",
                                                     { { XK_b, "B chose register B", activeSlot, 1.0f }, { XK_2, "2 chose the second channel", channel, 1.0f } },
                                                     { { XK_c, "C chose register C", activeSlot, 2.0f }, { XK_g, "G switched the gate", gate, {} } } }),
                          [] (const testing::TestParamInfo<Edition>& info) { return std::string (info.param.name); });
