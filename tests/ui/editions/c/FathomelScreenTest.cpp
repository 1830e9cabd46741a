#include "ConsolePopupPlay.h"
#include "ConsoleAtRest.h"
#include "FathomelFixture.h"

#include "MessageLoop.h"
#include "ServerInput.h"
#include "TestDevices.h"
#include "TestProcessors.h"
#include "kit/WebpWriters.h"

#include <gtest/gtest.h>

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>

using namespace kestruneamp;
using kestrune::testing::fathomel::EditorRig;

namespace
{
// The editor in a window of its own on the virtual screen, small enough for Mesa's llvmpipe.
struct ShownEditor
{
    explicit ShownEditor (EditorRig& rig) : window ("Marlune", juce::Colours::black, 0)
    {
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (rig.editor.get(), true);
        rig->setSize (960, 540);
        window.setTopLeftPosition (20, 20);
        window.setVisible (true);
    }
    ~ShownEditor() { window.clearContentComponent(); }

    juce::DocumentWindow window;
};

// The editor with a count of its context's renders at the framework's viewport size.
class CountedEditor : public fathomel::FathomelEditor
{
public:
    using FathomelEditor::FathomelEditor;
    // The context stops calling the count's render before this class is gone.
    ~CountedEditor() override { glContext.detach(); }

    void renderOpenGL() override
    {
        GLint viewport[4] {};
        juce::gl::glGetIntegerv (juce::gl::GL_VIEWPORT, viewport);
        const juce::Point<int> size (viewport[2], viewport[3]);
        const std::lock_guard<std::mutex> guard (lock);
        rendersAtSize = size == lastSize ? rendersAtSize + 1 : 1;
        lastSize = size;
        FathomelEditor::renderOpenGL();
    }

    // How many renders in a row the framework has drawn at the size (any thread).
    int renders (juce::Point<int> size)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return size == lastSize ? rendersAtSize : 0;
    }

private:
    std::mutex lock;
    juce::Point<int> lastSize; // guarded by lock
    int rendersAtSize = 0;
};

// The largest mean difference of one colour channel between the two images over blocks of 40 × 40
// pixels: small where both show the same picture, however their renderers smooth edges and text.
int largestBlockDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int top = 0; top + 40 <= a.getHeight(); top += 40)
        for (int left = 0; left + 40 <= a.getWidth(); left += 40)
        {
            double sums[3] {};
            for (int y = top; y < top + 40; ++y)
                for (int x = left; x < left + 40; ++x)
                {
                    const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                    sums[0] += p.getRed() - q.getRed();
                    sums[1] += p.getGreen() - q.getGreen();
                    sums[2] += p.getBlue() - q.getBlue();
                }
            for (const double sum : sums)
                largest = std::max (largest, static_cast<int> (std::abs (sum) / 1600.0 + 0.5));
        }
    return largest;
}

bool sceneShows (fathomel::FathomelEditor& editor)
{
    return kestrune::testing::runMessagesUntil ([&editor] { return editor.windscreen->sceneShowing(); }, 60000);
}
} // namespace

// Under AddressSanitizer (a KESTRUNE_SANITIZE=address build) this also shows that the closed
// editors and their GL contexts leave nothing behind.
TEST (FathomelScreen, opensAndClosesTwentyTimesWithTheLiveSea)
{
    EditorRig rig;
    for (int i = 0; i < 20; ++i)
    {
        {
            const ShownEditor shown (rig);
            ASSERT_TRUE (sceneShows (*rig)) << "open " << i << ": " << rig->windscreen->status().message;
            const auto status = rig->windscreen->status();
            EXPECT_FALSE (status.failed) << status.message;
            EXPECT_TRUE (status.message.isEmpty()) << status.message;
        }
        rig.editor = std::make_unique<fathomel::FathomelEditor> (*rig.processor);
    }
    rig.editor.reset();
    // The posts and the delayed focus calls (300 ms) of the closed editors fire and find them gone.
    kestrune::testing::pumpMessages (400);
}

TEST (FathomelScreen, shootsTheSeasFirstFrameForTheExport)
{
    EditorRig rig;
    const ShownEditor shown (rig);
    ASSERT_TRUE (sceneShows (*rig));
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    juce::Image still;
    bool called = false;
    const auto started = std::chrono::steady_clock::now();
    rig->shootStill (folder.getFile(), [&] (juce::Image image) {
        still = image;
        called = true;
    });
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&called] { return called; }, 120000));
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    RecordProperty ("shotSeconds", juce::String (seconds, 2).toStdString());
    std::printf ("one still of the sea at 3344 x 1882: %.2f s\n", seconds);
    ASSERT_TRUE (still.isValid());
    EXPECT_EQ (still.getBounds(), juce::Rectangle<int> (0, 0, 3344, 1882));
    EXPECT_TRUE (folder.getFile().getChildFile ("still.webp").existsAsFile());
    EXPECT_EQ (rig->firstStill, still);
}

TEST (FathomelScreen, exportsItsFaceWithTheSeaBehindTheGlass)
{
    EditorRig rig;
    const ShownEditor shown (rig);
    ASSERT_TRUE (sceneShows (*rig));
    const juce::TemporaryFile folder;
    const face::ScopedWebpMethod quickEncoder (0); // what the case checks does not depend on it
    rig->posterDelayScale = 0.1;
    rig->exportForWeb (folder.getFile());
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&folder] { return folder.getFile().getChildFile ("done.txt").existsAsFile(); }, 300000));

    const auto document = juce::JSON::parse (folder.getFile().getChildFile ("places.json"));
    EXPECT_EQ (document["world"]["lever"]["names"].size(), 3);
    EXPECT_EQ (document["stills"][0].toString(), "still.webp");
    EXPECT_TRUE (folder.getFile().getChildFile ("still.webp").existsAsFile());
    EXPECT_EQ (document["posters"].size(), 3);
}

TEST (FathomelScreen, aRightClickOnTheGlassOpensTheWindowMenuOnAControlItsOwnMenuShownAndMovesNothing)
{
    EditorRig rig (3, [] (kestrune::testing::ConsoleProcessor&) { kestrune::testing::console::startOnTheStill (kestrune::testing::fathomelProduct()); });
    rig->setSize (836, 470);
    auto& e = *rig;
    // Besides the rows every console shares, the blend fader's crossover menu, and two faders
    // without a menu of their own, off the glass, give their clicks to the face's menu.
    auto rows = kestrune::testing::console::sharedMenuRows (e, e.cabinetScreen, e.lowCutSwitch, e.highCutSwitch);
    rows.push_back ({ &e.blendFader, "[BLEND CROSSOVER]", {}, true });
    rows.push_back ({ &e.octaveFader, "[INPUT]" });
    rows.push_back ({ &e.compFader, "[INPUT]" });
    kestrune::testing::console::playPopupClicks (e, *e.windscreen, e.glContext, rows);
}

// F11 in the standalone application's window takes the console to the whole screen, and its next
// frames show the face at the screen's size: the screen matches the face painted at that size (no
// face of the old size in a corner, nothing left of the old frames). The glass shows a still
// picture, so that the face is the same on the screen and in the software painting.
TEST (FathomelScreen, fullScreenShowsTheWholeFaceAtTheScreensSize)
{
    kestrune::testing::console::startOnTheStill (kestrune::testing::fathomelProduct());
    const kestrune::testing::ScopedVariable art { "FATHOMEL_ART_DIR", kestrune::testing::fathomel::artFolder().getFullPathName().toStdString() };
    const kestrune::testing::ScopedDevices devices (kestrune::testing::fathomelProduct().name, kestrune::testing::fathomel::knobDevices (3));
    auto processor = kestrune::testing::processorIn (juce::AudioProcessor::wrapperType_Standalone, kestrune::testing::fathomelProduct());
    processor->stopTimer();
    auto editor = std::make_unique<CountedEditor> (*processor);
    juce::Image still (juce::Image::RGB, 64, 36, false);
    for (int y = 0; y < still.getHeight(); ++y)
        for (int x = 0; x < still.getWidth(); ++x)
            still.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> (4 * x), static_cast<juce::uint8> (7 * y), 160));
    editor->windscreen->setStillSource ([still] { return still; });

    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    juce::DocumentWindow window ("Marlune", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (26);
    window.setContentNonOwned (editor.get(), true);
    editor->setSize (960, 540);
    window.setTopLeftPosition (40, 30);
    window.setVisible (true);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return editor->renders ({ 960, 540 }) >= 2; }, 60000));
    // A click on the glass gives the window the keyboard, as the user's first click does.
    const auto glass = kestrune::testing::console::bareGlass (*editor, *editor->windscreen);
    ASSERT_TRUE (glass.has_value());
    input.click (editor->face.localPointToGlobal (*glass));
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return editor->windscreen->hasKeyboardFocus (false); }, 60000));

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    input.press (0xFFC8); // F11
    ASSERT_TRUE (kestrune::testing::runMessagesUntil (
        [&] { return editor->fullScreen && editor->getScreenBounds() == screen && editor->renders (screen.getBottomRight()) >= 2; }, 60000))
        << editor->fullScreen << " " << editor->getScreenBounds().toString() << " " << screen.toString() << " " << editor->renders (screen.getBottomRight());

    const auto shown = input.grab (screen);
    const auto painted = editor->createComponentSnapshot (editor->getLocalBounds());
    ASSERT_TRUE (shown.isValid());
    EXPECT_LE (largestBlockDifference (shown, painted), 24);

    window.clearContentComponent();
}

// The processor's timer runs, as in the application: the tuner's records and the status readings
// are kept up to date while nothing changes them.
TEST (FathomelScreen, aStillGlassAtRestAsksForNoFrameAndWhatMovesStillShows)
{
    const kestrune::testing::ScopedVariable art { "FATHOMEL_ART_DIR", kestrune::testing::fathomel::artFolder().getFullPathName().toStdString() };
    kestrune::testing::ConsoleProcessor processor (kestrune::testing::fathomelProduct(), kestrune::testing::channels::devicesFor (fathomel::lineup()),
                                                   kestrune::testing::ConsoleProcessor::Timer::running);
    kestrune::testing::console::restsWithoutFrames<fathomel::FathomelEditor> (*processor);
}

// The STR list opened on its switch is drawn inside the editor's GL surface, at the switch: F11 into
// full screen and out of it, and the window resized as a window manager resizes it, move the switch
// (the face is scaled to the new size), and each closes the list rather than leave it where the
// switch was.
TEST (FathomelScreen, theStrListClosesWhenTheWindowEntersOrLeavesFullScreenOrIsResized)
{
    constexpr int eventWait = 60000; // each wait ends as soon as its event is in
    kestrune::testing::console::startOnTheStill (kestrune::testing::fathomelProduct());
    const kestrune::testing::ScopedVariable art { "FATHOMEL_ART_DIR", kestrune::testing::fathomel::artFolder().getFullPathName().toStdString() };
    const kestrune::testing::ScopedDevices devices (kestrune::testing::fathomelProduct().name, kestrune::testing::fathomel::knobDevices (3));
    auto processor = kestrune::testing::processorIn (juce::AudioProcessor::wrapperType_Standalone, kestrune::testing::fathomelProduct());
    processor->stopTimer();
    fathomel::FathomelEditor editor (*processor);
    editor.windscreen->setStillSource ([] { return juce::Image (juce::Image::RGB, 16, 9, true); });

    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    juce::DocumentWindow window ("Marlune", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (26);
    window.setContentNonOwned (&editor, true);
    editor.setSize (960, 540);
    window.setTopLeftPosition (40, 30);
    window.setVisible (true);
    const struct Emptied
    {
        juce::DocumentWindow& window;
        ~Emptied() { window.clearContentComponent(); }
    } emptied { window };
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return editor.isShowing() && editor.getPeer() != nullptr; }, eventWait));
    const auto glass = kestrune::testing::console::bareGlass (editor, *editor.windscreen);
    ASSERT_TRUE (glass.has_value());
    input.click (editor.face.localPointToGlobal (*glass)); // gives the window the keyboard
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return editor.windscreen->hasKeyboardFocus (false); }, eventWait));

    const auto listShown = [&editor] {
        for (auto* child : editor.getChildren())
            if (child->getName() == "menu" && child->isVisible())
                return true;
        return false;
    };
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    const struct
    {
        const char* change;
        std::function<void()> make;
        std::function<bool()> made;
    } changes[] {
        { "F11 into full screen", [&] { input.press (0xFFC8); }, [&] { return editor.fullScreen && editor.getScreenBounds() == screen; } },
        { "F11 out of full screen", [&] { input.press (0xFFC8); }, [&] { return ! editor.fullScreen && editor.getWidth() == 960; } },
        { "the window resized", [&] { input.resizeWindow (window.getWindowHandle(), { 1100, 645 }); }, [&] { return editor.getWidth() > 1000; } },
    };
    for (const auto& [change, make, made] : changes)
    {
        SCOPED_TRACE (change);
        const auto at = kestrune::testing::console::pressPoint (editor, editor.lowCutSwitch);
        ASSERT_TRUE (at.has_value());
        input.click (editor.face.localPointToGlobal (*at), 3);
        ASSERT_TRUE (kestrune::testing::runMessagesUntil (listShown, eventWait)) << "the STR list did not open";
        make();
        ASSERT_TRUE (kestrune::testing::runMessagesUntil (made, eventWait))
            << editor.getScreenBounds().toString() << (editor.fullScreen ? ", in full screen" : ", not in full screen")
            << (listShown() ? ", the list open" : ", the list closed") << (window.getPeer()->isFocused() ? ", the window with" : ", the window without")
            << " the X keyboard, the framework's keyboard on "
            << (juce::Component::getCurrentlyFocusedComponent() != nullptr ? juce::Component::getCurrentlyFocusedComponent()->getName() + " ("
                                                                                 + typeid (*juce::Component::getCurrentlyFocusedComponent()).name() + ")"
                                                                           : juce::String ("nothing"));
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return ! listShown(); }, eventWait)) << "the STR list stayed open";
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, eventWait));
    }
}
