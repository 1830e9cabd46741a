// Runs on a virtual screen (label "xvfb"): what the framework does only with a display server.
#include "kit/DisplayProvider.h"
#include "kit/FaceFocus.h"
#include "kit/ShowMenuAsync.h"

#include "MessageLoop.h"
#include "ServerInput.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <X11/keysym.h>

#include <atomic>
#include <mutex>
#include <string>

using namespace kestruneamp;

namespace
{
// Each wait ends as soon as its event is in; a loaded machine holds the virtual screen and the
// framework's loop back for seconds.
constexpr int eventWait = 60000;

// An editor in a window of its own that counts the keys it gets.
struct KeyedEditor : juce::Component
{
    explicit KeyedEditor (juce::Rectangle<int> bounds)
    {
        setWantsKeyboardFocus (true);
        setBounds (bounds);
        addToDesktop (0);
        setVisible (true);
    }
    ~KeyedEditor() override { removeFromDesktop(); }

    bool keyPressed (const juce::KeyPress&) override
    {
        ++keys;
        return true;
    }
    void focusLost (FocusChangeType) override { ++focusLosses; }

    // Once the window shows, it is given the keyboard as a window manager gives it; true when the
    // editor holds it.
    bool showsWithTheKeyboard (kestrune::testing::ServerInput& input)
    {
        if (! kestrune::testing::runMessagesUntil ([this] { return isShowing() && getPeer() != nullptr; }, eventWait))
            return false;
        input.focus (getWindowHandle());
        return kestrune::testing::runMessagesUntil ([this] { return hasKeyboardFocus (false); }, eventWait);
    }

    int keys = 0, focusLosses = 0;
};
} // namespace

TEST (Screen, theDesktopReportsTheVirtualScreenAsItsMainDisplay)
{
    const auto main = displayProvider().mainDisplay();
    ASSERT_TRUE (main.has_value());
    EXPECT_EQ (main->totalArea, juce::Rectangle<int> (0, 0, 1280, 720)) << "the size the test program asked for";
    EXPECT_TRUE (main->totalArea.contains (main->userArea));
}

TEST (Screen, aMenuShownOnTheScreenAnswersZeroWhenDismissed)
{
    juce::Component owner;
    owner.setBounds (100, 100, 200, 100);
    owner.addToDesktop (0);
    owner.setVisible (true);

    juce::PopupMenu menu;
    menu.addItem (1, "ON", true, true);
    int answer = -1;
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    showMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&owner), [&answer] (int result) { answer = result; });

    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([windowsBefore] { return juce::Desktop::getInstance().getNumComponents() > windowsBefore; }, 5000))
        << "the menu opened a window of its own";
    EXPECT_EQ (answer, -1);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&answer] { return answer == 0; }, 5000));
    owner.removeFromDesktop();
}

TEST (Screen, anOpenGLContextRendersThroughMesa)
{
#if defined(__SANITIZE_ADDRESS__)
    // The framework's OpenGL context (7.0.5) never frees the X visual information it asks for, and
    // Mesa's driver, unloaded with the context, keeps allocations of its own: the leak check would
    // report theirs, not ours.
    GTEST_SKIP() << "OpenGL is not checked under AddressSanitizer";
#endif
    struct Probe : juce::OpenGLRenderer
    {
        void newOpenGLContextCreated() override
        {
            const auto* text = reinterpret_cast<const char*> (juce::gl::glGetString (juce::gl::GL_RENDERER));
            const std::scoped_lock lock (mutex);
            renderer = text != nullptr ? text : "";
        }
        void renderOpenGL() override { frames.fetch_add (1); }
        void openGLContextClosing() override {}

        std::string rendererName()
        {
            const std::scoped_lock lock (mutex);
            return renderer;
        }

        std::mutex mutex;
        std::string renderer; // guarded by mutex: written on the GL thread, read on the message thread
        std::atomic<int> frames { 0 };
    } probe;

    juce::Component canvas;
    canvas.setBounds (0, 0, 64, 64);
    canvas.addToDesktop (0);
    canvas.setVisible (true);
    juce::OpenGLContext context;
    context.setRenderer (&probe);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.attachTo (canvas);

    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&probe] { return probe.frames.load() > 0; }, eventWait));
    EXPECT_NE (probe.rendererName().find ("llvmpipe"), std::string::npos) << probe.rendererName();
    context.detach();
    canvas.removeFromDesktop();
}

// The framework's loop reads the display's events only when its socket turns readable. A request
// of its own that waits for the server's answer (here the focus query its keyboard hand-back makes)
// reads the keys typed just before into the X library's queue, and the socket then stays quiet: each
// key still reaches the focused editor, which the loop alone would hold until more input came (the
// first one may come through with the editor's last painting; none comes after the second).
TEST (Screen, keysReadAheadByAQueryOfTheFrameworkStillReachTheFocusedEditor)
{
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    KeyedEditor editor ({ 100, 100, 200, 100 });
    const FaceFocus keeper (editor);
    ASSERT_TRUE (editor.showsWithTheKeyboard (input));

    for (const auto key : { XK_g, XK_h, XK_j })
    {
        const auto before = editor.keys;
        input.press (key); // the server has sent the key to the framework's connection when this returns
        EXPECT_TRUE (editor.getPeer()->isFocused());
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return editor.keys > before; }, eventWait)) << "a key was held back";
    }
}

// The focus can go to the pointer's root while a menu is open (a window manager's or session's
// doing): when the menu answers, that is the keyboard gone nowhere too, and the editor's window
// takes it back, so that the next key reaches the editor wherever the pointer is.
TEST (Screen, aMenuAnsweredWithTheFocusOnThePointerRootGivesTheNextKeyToTheEditor)
{
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    KeyedEditor editor ({ 300, 200, 200, 100 });
    const FaceFocus keeper (editor);
    ASSERT_TRUE (editor.showsWithTheKeyboard (input));

    juce::PopupMenu menu;
    menu.addItem (1, "ON");
    int answer = -1;
    showMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&editor), [&answer] (int result) { answer = result; });
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&editor] { return kestrune::testing::windowsShownBesides (editor) > 0; }, eventWait))
        << "the menu did not open";
    input.move ({ 10, 10 }); // away from the editor and the menu: a key goes to the root window
    const int losses = editor.focusLosses;
    input.focusPointerRoot();
    // The framework has heard of it before the menu answers, as it has of a popup that took the
    // focus with a click (its own menu code gives the focus back to a component still holding it).
    // Hearing of it, the framework may close the menu itself (the application lost the focus): that
    // answer gives the focus back as well, before the editor is seen without it.
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return editor.focusLosses > losses; }, eventWait))
        << "the framework did not hear that the window lost the focus";
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&answer] { return answer == 0; }, eventWait));

    input.press (XK_g);
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&editor] { return editor.keys > 0; }, eventWait)) << "the key went nowhere";
}

// The keeper's first take comes 300 ms after the editor opens, or much later on a busy machine, when
// the user may have opened a dialog already (a name to type for a preset): the dialog's window keeps
// the keyboard. With the keyboard nowhere, or on the editor's own window, the take brings it to the
// editor.
TEST (Screen, theKeepersFirstTakeLeavesTheKeyboardWithADialogOfAnotherWindow)
{
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    KeyedEditor editor ({ 100, 100, 200, 100 });
    FaceFocus keeper (editor);
    ASSERT_TRUE (editor.showsWithTheKeyboard (input));
    KeyedEditor dialog ({ 400, 300, 200, 100 });
    ASSERT_TRUE (dialog.showsWithTheKeyboard (input));

    keeper.take(); // as its timer calls it
    kestrune::testing::drainMessages();
    EXPECT_TRUE (dialog.hasKeyboardFocus (false));
    EXPECT_TRUE (dialog.getPeer()->isFocused());

    juce::Component::unfocusAllComponents();
    keeper.take();
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&editor] { return editor.hasKeyboardFocus (false) && editor.getPeer()->isFocused(); }, eventWait))
        << "the take left the keyboard nowhere";
}
