// Edition D's console in a window like the standalone application's, on a virtual screen with a
// window manager (openbox, started by scripts/with-xvfb.sh): F11 through the X server, as a user
// presses it, and the window manager answering the window's requests in its own time.
#include "editions/d/CindralEditor.h"

#include "ConsoleAtRest.h"
#include "ConsolePopupPlay.h"
#include "EngineFixture.h"
#include "MessageLoop.h"
#include "ScopedVariable.h"
#include "ServerInput.h"
#include "TestDevices.h"
#include "TestProcessors.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <csignal>
#include <cstdlib>
#include <sys/types.h>

using namespace kestruneamp;
using kestrune::testing::runMessagesUntil;

namespace
{
constexpr int eventWait = 60000; // each wait ends as soon as its event is in

// The window manager stopped while it lives, as a busy machine holds it back: the requests the
// window sends wait for it, and meanwhile the server keeps the window where it was.
class ManagerPaused
{
public:
    ManagerPaused() : manager (managerProcess())
    {
        if (manager > 0)
            ::kill (manager, SIGSTOP);
    }
    ~ManagerPaused()
    {
        if (manager > 0)
            ::kill (manager, SIGCONT);
    }
    ManagerPaused (const ManagerPaused&) = delete;
    ManagerPaused& operator= (const ManagerPaused&) = delete;

    static pid_t managerProcess()
    {
        const char* text = std::getenv ("KESTRUNE_WINDOW_MANAGER_PID");
        return text != nullptr ? static_cast<pid_t> (std::atoi (text)) : 0;
    }

private:
    pid_t manager;
};

// The standalone application's window as it holds a console: its own title bar with an "Options"
// button, a resizable border, the editor's limits, opened at the editor's size.
struct ApplicationWindow : juce::DocumentWindow
{
    explicit ApplicationWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("CindralBass", juce::Colours::darkgrey, minimiseButton | closeButton, false)
    {
        setUsingNativeTitleBar (false);
        Component::addAndMakeVisible (options);
        setResizable (true, false);
        const auto* limits = editor.getConstrainer();
        setResizeLimits (limits->getMinimumWidth(), limits->getMinimumHeight() + getTitleBarHeight(), limits->getMaximumWidth(),
                         limits->getMaximumHeight() + getTitleBarHeight());
        setContentNonOwned (&editor, true);
        setTopLeftPosition (60, 40);
        addToDesktop();
        setVisible (true);
    }
    ~ApplicationWindow() override { clearContentComponent(); }

    void resized() override
    {
        juce::DocumentWindow::resized();
        options.setBounds (8, 6, 60, std::max (getTitleBarHeight() - 8, 1));
    }

    juce::TextButton options { "Options" };
};

// Whether the window has stood at the bounds since the last clear (message thread).
struct BoundsSeen : juce::ComponentListener
{
    explicit BoundsSeen (juce::Component& watchedWindow) : window (watchedWindow) { window.addComponentListener (this); }
    ~BoundsSeen() override { window.removeComponentListener (this); }
    void componentMovedOrResized (juce::Component& moved, bool, bool) override { seen = seen || moved.getBounds() == bounds; }

    juce::Component& window;
    juce::Rectangle<int> bounds;
    bool seen = false;
};

using Editor = kestrune::testing::console::FramesCounted<cindral::CindralEditor>;

// The face fills the editor, scaled to its size and centred, and the context has drawn it there.
bool faceFills (Editor& editor)
{
    const auto face = editor.getLocalArea (&editor.face, editor.face.getLocalBounds()).toFloat();
    const auto w = static_cast<float> (editor.getWidth()), h = static_cast<float> (editor.getHeight());
    const bool inside = face.getX() >= -1.0f && face.getY() >= -1.0f && face.getRight() <= w + 1.0f && face.getBottom() <= h + 1.0f;
    const bool whole = face.getWidth() >= w - 2.0f || face.getHeight() >= h - 2.0f;
    const bool centred = std::abs (face.getCentreX() - w / 2.0f) <= 1.0f && std::abs (face.getCentreY() - h / 2.0f) <= 1.0f;
    return inside && whole && centred && editor.glass() == cindral::CindralEditor::glassViewportFor (editor.getWidth(), editor.getHeight())
           && editor.framesAt ({ editor.getWidth(), editor.getHeight() }) >= 1;
}
} // namespace

// Twenty presses of F11, each with the window manager held back while the console answers it: the
// framework hears its OpenGL surface's configure events first and reads the window's old geometry
// from the server, and a window that made no software paint for three seconds sends that geometry
// again at its next one. Each press lays the console out whole: the face fills the screen, or the
// window is back at its place and size, the editor at its old size; the server has the window so
// too, and the context has drawn a frame at the editor's size. Two presses find the STR list open,
// which closes. Last, the window already at the screen's bounds goes to full screen as well.
TEST (CindralWindowManager, everyF11LaysTheConsoleOutWholeWhileTheManagerAnswersLate)
{
    ASSERT_GT (ManagerPaused::managerProcess(), 0) << "no window manager (KESTRUNE_WINDOW_MANAGER_PID)";
    kestrune::testing::console::startOnTheStill (kestrune::testing::cindralProduct());
    const kestrune::testing::ScopedVariable art { "CINDRAL_ART_DIR",
                                                  juce::File (KESTRUNE_EDITION_ART).getChildFile ("CindralBass").getFullPathName().toStdString() };
    const kestrune::testing::ScopedDevices devices (kestrune::testing::cindralProduct().name,
                                                    kestrune::testing::channels::devicesFor (cindral::lineup()));
    auto processor = kestrune::testing::processorIn (juce::AudioProcessor::wrapperType_Standalone, kestrune::testing::cindralProduct());
    processor->stopTimer();
    Editor editor (*processor);
    editor.windscreen->setStillSource ([] { return juce::Image (juce::Image::RGB, 16, 9, true); });
    editor.setSize (960, 540);

    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    ApplicationWindow window (editor);
    ASSERT_TRUE (runMessagesUntil ([&] { return window.isShowing() && faceFills (editor); }, eventWait)) << "the window did not show";
    const auto glass = kestrune::testing::console::bareGlass (editor, *editor.windscreen);
    ASSERT_TRUE (glass.has_value());
    input.click (editor.face.localPointToGlobal (*glass)); // the manager gives the window the keyboard
    ASSERT_TRUE (runMessagesUntil ([&] { return window.getPeer()->isFocused() && editor.hasKeyboardFocus (true); }, eventWait))
        << "the console did not get the keyboard";

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    const auto windowed = window.getBounds();
    const auto editorSize = editor.getBounds().getBottomRight() - editor.getBounds().getTopLeft();
    ASSERT_NE (windowed, screen);
    const auto laidOutWhole = [&] (bool full) {
        const auto wanted = full ? screen : windowed;
        const bool editorPlaced = full ? editor.getScreenBounds() == screen
                                       : editor.getBounds().getBottomRight() - editor.getBounds().getTopLeft() == editorSize;
        return editor.fullScreen == full && window.getBounds() == wanted && input.windowBounds (window.getWindowHandle()) == wanted
               && editorPlaced && faceFills (editor);
    };
    const auto listShown = [&editor] {
        for (auto* child : editor.getChildren())
            if (child->getName() == "menu" && child->isVisible())
                return true;
        return false;
    };

    BoundsSeen old (window);
    for (int press = 0; press < 20; ++press)
    {
        const bool entering = press % 2 == 0;
        SCOPED_TRACE ((entering ? "into full screen, press " : "out of full screen, press ") + std::to_string (press + 1));
        // The framework lets the window's image go after three seconds without a software paint;
        // only then does its next paint send the window's bounds again. This pause is the
        // framework's rule, not a wait for an event.
        if (press < 4)
            kestrune::testing::pumpMessages (3200);
        const bool withList = press == 4 || press == 7;
        if (withList)
        {
            const auto at = kestrune::testing::console::pressPoint (editor, editor.lowCutSwitch);
            ASSERT_TRUE (at.has_value());
            input.click (editor.face.localPointToGlobal (*at), 3);
            ASSERT_TRUE (runMessagesUntil (listShown, eventWait)) << "the STR list did not open";
        }
        old.bounds = window.getBounds();
        old.seen = false;
        {
            const ManagerPaused paused;
            input.press (XK_F11);
            ASSERT_TRUE (runMessagesUntil ([&] { return editor.fullScreen == entering && old.seen; }, eventWait))
                << "F11 was not answered, or the window never stood at its old bounds again";
            // While the manager waits, the window's next software paint comes (the framework's
            // repaint timer runs every 10 ms); this is the manager's delay, not a wait for an event.
            kestrune::testing::pumpMessages (150);
        }
        EXPECT_TRUE (runMessagesUntil ([&] { return laidOutWhole (entering); }, eventWait))
            << "window " << window.getBounds().toString() << ", on the server " << input.windowBounds (window.getWindowHandle()).toString()
            << ", editor " << editor.getScreenBounds().toString() << ", frames at its size "
            << editor.framesAt ({ editor.getWidth(), editor.getHeight() });
        if (withList)
        {
            EXPECT_TRUE (runMessagesUntil ([&] { return ! listShown(); }, eventWait)) << "the STR list stayed open";
        }
        if (::testing::Test::HasFailure())
            break;
    }
    ASSERT_FALSE (::testing::Test::HasFailure());

    // The window given the screen's bounds, as a window manager maximises a window without a frame:
    // full screen changes no bounds, and the face still fills the screen, with no border left. The
    // last change's hold lets go first: until the server has had the window where it was sent, a move
    // back to the full screen's bounds it left reads as a configure of the old geometry, put right.
    ASSERT_TRUE (runMessagesUntil ([&] { return ! editor.windowHold.holding(); }, eventWait)) << "the window's hold never let go";
    input.moveWindow (window.getWindowHandle(), screen.getTopLeft());
    input.resizeWindow (window.getWindowHandle(), screen.getBottomRight() - screen.getTopLeft());
    ASSERT_TRUE (runMessagesUntil ([&] { return window.getBounds() == screen; }, eventWait)) << window.getBounds().toString();
    input.press (XK_F11);
    EXPECT_TRUE (runMessagesUntil ([&] { return laidOutWhole (true); }, eventWait))
        << "from the screen's bounds: editor " << editor.getScreenBounds().toString();
    editor.setFullScreen (false);
    editor.glContext.detach();
}
