#include "ConsolePopupPlay.h"
#include "FathomelFixture.h"

#include "MessageLoop.h"
#include "kit/WebpWriters.h"

#include <gtest/gtest.h>

#include <chrono>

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
