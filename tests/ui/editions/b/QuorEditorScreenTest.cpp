#include "ConsolePopupPlay.h"
#include "QuorEditorFixture.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_opengl/juce_opengl.h>

using kestrune::testing::quor::QuorRig;

// Under AddressSanitizer (a KESTRUNE_SANITIZE=address build) this also shows that the closed
// editors, their GL contexts and their worlds leave nothing behind.
TEST (QuorEditorScreen, opensWithItsGlContextLiveAndClosesTwentyTimes)
{
    QuorRig rig;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        auto& editor = *rig;
        editor.setTopLeftPosition (40, 30);
        editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor.setVisible (true);

        // The context comes up, the world builds its GL objects and draws its frames behind the glass.
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&editor] { return editor.glContext.isAttached() && editor.windscreen->sceneShowing(); }, 60000));
        EXPECT_FALSE (editor.windscreen->glFailed());
        std::atomic<int> error { -1 };
        editor.glContext.executeOnGLThread ([&error] (juce::OpenGLContext&) { error = static_cast<int> (juce::gl::glGetError()); }, true);
        EXPECT_EQ (error.load(), static_cast<int> (juce::gl::GL_NO_ERROR));

        rig.editor.reset();
        rig.open();
    }
    rig.editor.reset();
    // The delayed focus calls (300 ms) of the closed editors fire and find them gone.
    kestrune::testing::pumpMessages (400);
}

TEST (QuorEditorScreen, aRightClickOnTheGlassOpensTheWindowMenuOnAControlItsOwnMenuShownAndMovesNothing)
{
    QuorRig rig;
    kestrune::testing::console::startOnTheStill (kestrune::testing::quorProduct());
    rig.editor.reset();
    rig.open();
    rig->setSize (836, 470);
    auto& e = *rig;
    // Besides the rows every console shares, the door spots open the console's gate and limiter
    // menus, and a fader without a menu of its own, off the glass, gives its click to the face's
    // menu. Edition B names its controls on hover.
    auto rows = kestrune::testing::console::sharedMenuRows (e, e.cabinetScreen, e.lowCut, e.highCut);
    const std::map<juce::Component*, juce::String> names { { &e.driveKnob, "DRIVE" },
                                                           { e.registerKeys[0].get(), "REGISTER A" },
                                                           { e.registerKeys[1].get(), "REGISTER B" },
                                                           { e.registerKeys[2].get(), "REGISTER C" },
                                                           { e.registerKeys[3].get(), "REGISTER D" },
                                                           { &e.cabinetScreen, "CABINET" } };
    for (auto& row : rows)
        if (const auto name = names.find (row.control); name != names.end())
            row.hover = name->second;
    rows.push_back ({ e.face.findChildWithID ("sign-gate"), "[GATE]", "GATE" });
    rows.push_back ({ e.face.findChildWithID ("sign-limiter"), "[LIMITER]", "LIMITER" });
    rows.push_back ({ &e.octaveFader, "[INPUT]", "OCTAVE" });
    kestrune::testing::console::playPopupClicks (e, *e.windscreen, e.glContext, rows);
}
