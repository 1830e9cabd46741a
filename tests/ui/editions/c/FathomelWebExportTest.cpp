#include "FathomelFixture.h"
#include "MessageLoop.h"
#include "WebJsonNumbers.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::fathomel::EditorRig;

namespace
{
// What the console's export does around the edition's part: clears the poster hooks, lets the
// edition add its nodes, then stores the world under "world".
juce::var exportNodes (fathomel::FathomelEditor& editor, const juce::File& folder)
{
    editor.posterCount = 0;
    editor.leadPosterIndex = 0;
    editor.posePoster = nullptr;
    editor.stillFor = nullptr;
    editor.frameFor = nullptr;
    editor.liveWords = {};
    editor.sceneWindow = {};
    editor.hiddenForPosters.clear();
    auto* root = new juce::DynamicObject();
    juce::var rootVar (root);
    root->setProperty ("format", "kestruneamp-web-face");
    auto* world = new juce::DynamicObject();
    juce::var worldVar (world);
    editor.webExtras (folder, *root, *world);
    root->setProperty ("world", worldVar);
    return rootVar;
}

juce::Image frame (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 64, 36, false);
    image.clear (image.getBounds(), colour);
    return image;
}
} // namespace

TEST (FathomelWebExport, describesTheEditionsNodes)
{
    EditorRig rig;
    const juce::TemporaryFile folder;
    const auto root = exportNodes (*rig, folder.getFile());
    const auto text = juce::JSON::toString (root);
    const auto golden = juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("web-nodes.json");
    if (juce::SystemStats::getEnvironmentVariable ("KESTRUNE_WRITE_GOLDEN", {}) == "1")
        golden.replaceWithText (text);
    EXPECT_EQ (text, golden.loadFileAsString());

    const auto& world = root["world"];
    // Only the gears and the switches' values are integers; every other number is a double.
    EXPECT_EQ (kestrune::testing::integersOutside (world, { "gears", "channelGears", "values" }), std::vector<std::string>());
    const auto& lever = world["lever"];
    ASSERT_EQ (lever["names"].size(), 3);
    EXPECT_EQ (lever["names"][0]["name"].toString(), "CLEAN");
    EXPECT_EQ (lever["stops"].size(), 3);
    EXPECT_EQ (world["knobs"].size(), 0);
    for (const auto& column : *world["columns"].getArray())
        EXPECT_EQ (column["reading"].toString() == "whole dB", column["id"].toString() == "comp") << column["id"].toString();
    EXPECT_EQ (world["readings"].size(), 11);
    EXPECT_EQ (juce::JSON::toString (root["window"]), juce::JSON::toString (world["dome"]));

    EXPECT_EQ (rig->posterCount, 3);
    EXPECT_EQ (rig->leadPosterIndex, 1);
    EXPECT_EQ (rig->sceneWindow, juce::Rectangle<float> (0.0f, 0.0f, 1672.0f, 941.0f));
    ASSERT_EQ (rig->hiddenForPosters.size(), 1u);
    EXPECT_EQ (rig->hiddenForPosters[0].getComponent(), rig->windscreen.get());
    rig->posePoster (2);
    EXPECT_EQ (rig.processor.active(), 2);
    EXPECT_EQ (rig->windscreen->gear.load(), 3);
}

TEST (FathomelWebExport, itsPosesRecordNoStepAndKeepTheStepsToRedo)
{
    const kestrune::testing::ScopedQuickCabinets cabinets;
    EditorRig rig;
    auto& workspace = rig.processor->workspace();
    const auto cabinetIn = [&rig] { return rig.processor->parameters().state.hasProperty ("cab_ir_user"); };
    ASSERT_TRUE (kestrune::testing::runMessagesUntil (cabinetIn, 30000));
    for (const float threshold : { -20.0f, -30.0f })
    {
        workspace.beginEdit ("Squeeze");
        rig.processor.set ("comp_threshold", threshold);
        workspace.endEdit();
    }
    workspace.undo();
    const auto undoSteps = workspace.activeHistory().undoSteps.size();
    const int found = rig.processor.active();

    // The run's poses, each channel's cabinet arriving while it is posed, and the lead pose last.
    exportNodes (*rig, {});
    for (int pose = 0; pose < rig->posterCount; ++pose)
    {
        rig->posePoster (pose);
        EXPECT_TRUE (kestrune::testing::runMessagesUntil (cabinetIn, 30000)) << pose;
    }
    rig->posePoster (rig->leadPosterIndex);
    kestrune::testing::drainMessages();
    for (int tick = 0; tick < Workspace::settleTicks + 2; ++tick)
        workspace.tick();

    EXPECT_EQ (rig.processor.active(), found);
    EXPECT_EQ (rig.processor.value ("comp_threshold"), -20.0f);
    EXPECT_EQ (workspace.activeHistory().undoSteps.size(), undoSteps);
    EXPECT_EQ (workspace.activeHistory().redoSteps.size(), 1u);
}

TEST (FathomelWebExport, exportsAtMostElevenReadings)
{
    EditorRig rig;
    rig->readouts.push_back (std::make_unique<cindral::Readout>());
    EXPECT_EQ (exportNodes (*rig, {})["world"]["readings"].size(), 11);
    rig->toneReadouts = {};
    rig->cabinetScreen.caption = nullptr;
    rig->readouts.resize (4);
    EXPECT_EQ (exportNodes (*rig, {})["world"]["readings"].size(), 4);
}

TEST (FathomelWebExport, writesOneStillPerExportAndCachesItForEveryChannel)
{
    EditorRig rig;
    auto& e = *rig;
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto still = folder.getFile().getChildFile ("still.webp");
    std::vector<juce::Image> handed;
    const auto done = [&handed] (juce::Image image) { handed.push_back (image); };

    exportNodes (e, folder.getFile());
    e.keepStill (folder.getFile(), {}, done); // a failed frame: nothing kept
    EXPECT_FALSE (still.exists());
    const auto first = frame (juce::Colours::teal), second = frame (juce::Colours::orange);
    e.keepStill (folder.getFile(), first, done);
    ASSERT_TRUE (still.existsAsFile());
    ASSERT_TRUE (still.deleteFile());
    e.keepStill (folder.getFile(), second, done);
    EXPECT_FALSE (still.exists());
    ASSERT_EQ (handed.size(), 3u);
    EXPECT_TRUE (handed[0].isNull());
    EXPECT_EQ (handed[2], second);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ (e.stillFor (channel), first);

    exportNodes (e, folder.getFile()); // a new export writes again
    EXPECT_TRUE (e.stillFor (0).isNull());
    e.keepStill (folder.getFile(), second, done);
    EXPECT_TRUE (still.existsAsFile());

    // A still that cannot be written is kept all the same.
    const juce::TemporaryFile notAFolder;
    ASSERT_TRUE (notAFolder.getFile().replaceWithText ("x"));
    exportNodes (e, notAFolder.getFile());
    e.keepStill (notAFolder.getFile(), first, done);
    EXPECT_EQ (e.stillFor (2), first);
}
