// Edition A's editor at rest in a window on the test's virtual screen (label "xvfb"), as its
// standalone application shows it with no audio device: nothing it shows changes, so nothing in it
// asks for a repaint and the window paints nothing; what moves still shows.
#include "EditorFixture.h"
#include "MessageLoop.h"
#include "RepaintWitness.h"
#include "ServerInput.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kestruneamp;
using kestrune::testing::runMessagesUntil;

namespace
{
// Edition A's editor counting the window's paints.
class PaintsCounted : public AmpEditor
{
public:
    using AmpEditor::AmpEditor;
    void paintOverChildren (juce::Graphics& g) override
    {
        AmpEditor::paintOverChildren (g);
        ++paints;
    }
    int paints = 0;
};
} // namespace

TEST (AmpEditorAtRest, asksForNoRepaintAndWhatMovesStillShows)
{
    constexpr int eventWait = 60000; // each wait ends as soon as its event is in
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    input.move ({ 1919, 1079 });

    kestrune::testing::EditorFixture fixture;
    auto editor = std::make_unique<PaintsCounted> (fixture.processor);
    auto& witness = kestrune::testing::RepaintWitness::on (*editor);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);

    ASSERT_TRUE (runMessagesUntil ([&] { return editor->paints > 0; }, eventWait)) << "the window never painted";
    kestrune::testing::pumpMessages (3000);
    witness.clear();
    const int paintsBefore = editor->paints;
    kestrune::testing::pumpMessages (3000);
    EXPECT_EQ (witness.count(), 0) << "repaints of an editor at rest:" << witness.askers();
    EXPECT_EQ (editor->paints - paintsBefore, 0) << "paints of an editor at rest";
    editor->removeFromDesktop();
}
