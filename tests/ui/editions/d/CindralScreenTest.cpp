#include "editions/d/CindralEditor.h"

#include "ConsoleAtRest.h"
#include "ConsolePopupPlay.h"
#include "EngineFixture.h"
#include "MessageLoop.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::runMessagesUntil;

namespace
{
// The editor with a probe after each of its renders: the brightest channel of the glass's centre
// pixel before the face is painted over it, and the GL errors the render left.
class ProbedEditor : public cindral::CindralEditor
{
public:
    using CindralEditor::CindralEditor;
    // The context stops calling the probe's render before this class is gone.
    ~ProbedEditor() override { glContext.detach(); }

    void renderOpenGL() override
    {
        CindralEditor::renderOpenGL();
        using namespace juce::gl;
        const double r = glContext.getRenderingScale();
        const auto area = glass();
        const int x = juce::roundToInt ((area.getX() + area.getWidth() / 2) * r);
        const int y = juce::roundToInt (getHeight() * r) - juce::roundToInt ((area.getY() + area.getHeight() / 2) * r);
        GLubyte pixel[4] {};
        glReadPixels (x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        brightest = std::max ({ static_cast<int> (pixel[0]), static_cast<int> (pixel[1]), static_cast<int> (pixel[2]), brightest.load() });
        if (glGetError() != GL_NO_ERROR)
            ++errors;
        ++renders;
    }

    std::atomic<int> renders { 0 }, errors { 0 }, brightest { 0 };
};

struct ScreenRig
{
    ScreenRig() : processor (kestrune::testing::cindralProduct(), kestrune::testing::channels::devicesFor (cindral::lineup())) {}

    std::unique_ptr<ProbedEditor> open()
    {
        auto editor = std::make_unique<ProbedEditor> (*processor);
        editor->setSize (418, 236);
        editor->addToDesktop (0);
        editor->setVisible (true);
        return editor;
    }

    kestrune::testing::ScopedVariable art { "CINDRAL_ART_DIR",
                                            juce::File (KESTRUNE_EDITION_ART).getChildFile ("CindralBass").getFullPathName().toStdString() };
    kestrune::testing::ConsoleProcessor processor;
};
} // namespace

TEST (CindralScreen, theWalkerShowsInTheGlass)
{
    ScreenRig rig;
    auto editor = rig.open();
    ASSERT_TRUE (runMessagesUntil (
        [&] { return editor->brightest.load() > 24 || editor->windscreen->glFailed(); }, 30000))
        << "renders: " << editor->renders.load();
    EXPECT_FALSE (editor->windscreen->glFailed()) << editor->windscreen->status().message;
    EXPECT_GT (editor->windscreen->status().width, 0); // the walker's own frame, drawn into the glass
    EXPECT_EQ (editor->errors.load(), 0);
}

// The editor is closed while its context renders continuously: its destructor stops the GL thread
// before any member goes. Under AddressSanitizer (a KESTRUNE_SANITIZE=address build) this also
// shows that the closed editors and their GL objects leave nothing behind.
TEST (CindralScreen, opensAndClosesTwentyTimesWithTheSceneLive)
{
    ScreenRig rig;
    for (int i = 0; i < 20; ++i)
    {
        auto editor = rig.open();
        ASSERT_TRUE (runMessagesUntil ([&] { return editor->renders.load() >= 2; }, 30000)) << "cycle " << i;
        EXPECT_FALSE (editor->windscreen->glFailed()) << editor->windscreen->status().message;
        EXPECT_EQ (editor->errors.load(), 0) << "cycle " << i;
        editor->glContext.setContinuousRepainting (true);
        kestrune::testing::pumpMessages (20);
        editor.reset();
    }
    kestrune::testing::pumpMessages (400); // the closed consoles' delayed calls find them gone
}

TEST (CindralScreen, aRightClickOnTheGlassOpensTheWindowMenuOnAControlItsOwnMenuShownAndMovesNothing)
{
    kestrune::testing::console::startOnTheStill (kestrune::testing::cindralProduct());
    ScreenRig rig;
    auto editor = std::make_unique<cindral::CindralEditor> (*rig.processor);
    editor->setSize (624, 351); // the virtual screen is 640 × 480
    auto& e = *editor;
    // Besides the rows every console shares, the blend fader's crossover menu, and a fader and the
    // cabinet switch without menus of their own, off the glass, give their clicks to the face's menu.
    auto rows = kestrune::testing::console::sharedMenuRows (e, e.cabinetScreen, e.lowCutSwitch, e.highCutSwitch);
    rows.push_back ({ &e.blendFader, "[BLEND CROSSOVER]", {}, true });
    rows.push_back ({ &e.octaveFader, "[INPUT]" });
    rows.push_back ({ &e.cabinetSwitch, "[INPUT]", "The cabinet in the sound, or the DI alone" });
    kestrune::testing::console::playPopupClicks (e, *e.windscreen, e.glContext, rows);
}

// The processor's timer runs, as in the application: the tuner's records and the status readings
// are kept up to date while nothing changes them.
TEST (CindralScreen, aStillGlassAtRestAsksForNoFrameAndWhatMovesStillShows)
{
    const kestrune::testing::ScopedVariable art { "CINDRAL_ART_DIR",
                                                  juce::File (KESTRUNE_EDITION_ART).getChildFile ("CindralBass").getFullPathName().toStdString() };
    kestrune::testing::ConsoleProcessor processor (kestrune::testing::cindralProduct(), kestrune::testing::channels::devicesFor (cindral::lineup()),
                                                   kestrune::testing::ConsoleProcessor::Timer::running);
    kestrune::testing::console::restsWithoutFrames<cindral::CindralEditor> (*processor);
}
