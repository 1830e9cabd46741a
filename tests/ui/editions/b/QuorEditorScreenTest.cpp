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

TEST (QuorEditorScreen, aRightClickOnTheGlassOpensTheWindowMenuAndOnAControlMovesNothing)
{
    QuorRig rig;
    kestrune::testing::console::startOnTheStill (kestrune::testing::quorProduct());
    rig.editor.reset();
    rig.open();
    rig->glContext.detach(); // the face painted without the GPU: the clicks need no frames
    rig->setSize (836, 470);
    kestrune::testing::console::playPopupClicks (*rig, *rig->windscreen);
}
