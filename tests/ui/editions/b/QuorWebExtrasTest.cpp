#include "QuorEditorFixture.h"

#include "MessageLoop.h"

#include "kit/WebpWriters.h"
#include "processor/AmpProcessor.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::quor::QuorRig;
using kestrune::testing::quor::toneKnobs;

namespace
{
// A root object as the console's export starts it: a lineup whose channel entries each hold a face.
juce::var rootWithFaces (int entries)
{
    juce::Array<juce::var> channels;
    for (int i = 0; i < entries; ++i)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("face", new juce::DynamicObject());
        channels.add (entry);
    }
    auto* lineup = new juce::DynamicObject();
    lineup->setProperty ("channels", channels);
    auto* root = new juce::DynamicObject();
    root->setProperty ("lineup", lineup);
    return root;
}

struct Export
{
    juce::var root, world;
};

// The nodes the export writes (its stills aside, which take seconds to encode).
Export nodesOf (const quor::QuorEditor& editor, int entries = 2)
{
    Export result { rootWithFaces (entries), new juce::DynamicObject() };
    quor::writeWebNodes (editor, *result.root.getDynamicObject(), *result.world.getDynamicObject());
    return result;
}

juce::var tonesOf (const juce::var& root, int channel)
{
    return root["lineup"]["channels"][channel]["face"]["tones"];
}

juce::File exportFolder (const char* name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}
} // namespace

TEST (QuorWebExtras, describesTheWorldsControlsAsBlessed)
{
    QuorRig rig;
    const auto exported = nodesOf (*rig);
    const auto text = juce::JSON::toString (exported.world, false, 8).replace ("\r\n", "\n");
    const auto golden = juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("web-world.json");
    if (juce::SystemStats::getEnvironmentVariable ("KESTRUNE_WRITE_GOLDEN", {}) == "1")
        golden.replaceWithText (text + "\n", false, false, "\n");
    EXPECT_EQ (text + "\n", golden.loadFileAsString().replace ("\r\n", "\n"));

    const auto& world = exported.world;
    EXPECT_EQ (world["gears"], juce::var (2));
    EXPECT_EQ (juce::JSON::toString (world["channelGears"], true), "[1, 2]");
    EXPECT_EQ (static_cast<double> (world["lever"]["names"][0]["at"]["y"]), 819.0);
    EXPECT_EQ (world["lever"]["names"][0]["name"].toString(), "PARK");
    EXPECT_EQ (static_cast<double> (world["lever"]["names"][2]["at"]["y"]), 886.0);
    EXPECT_EQ (world["knobRing"]["light"].toString(), "#d6dad28c");
    EXPECT_EQ (world["knobRing"]["rest"].toString(), "#393d3cd2");
    EXPECT_EQ (static_cast<double> (world["knobRing"]["litAlpha"]), static_cast<double> (0.7f));
    EXPECT_EQ (exported.root["stills"][0].toString(), "still.webp");
}

TEST (QuorWebExtras, writesEachChannelFacesTonesByTheirNames)
{
    struct Case
    {
        std::initializer_list<const char*> names;
        std::vector<std::string> texts;
        juce::var presenceTone;
        const char* presenceParam; // empty: the channel's own
    };
    for (const auto& c : { Case { { "presence", "Bass", "Treble" }, { "PRESENCE", "BASS", "TREBLE" }, 0, "" },
                           Case { { "Bass", "Middle", "Treble" }, { "PRESENCE", "BASS", "MIDDLE", "TREBLE" }, juce::var(), "quor_presence" } })
    {
        SCOPED_TRACE (c.texts.size());
        QuorRig rig (toneKnobs (c.names));
        const auto exported = nodesOf (*rig, 3);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto tones = tonesOf (exported.root, channel);
            ASSERT_EQ (tones.size(), static_cast<int> (c.texts.size()));
            for (int k = 0; k < tones.size(); ++k)
                EXPECT_EQ (tones[k]["text"].toString().toStdString(), c.texts[static_cast<size_t> (k)]);
            EXPECT_EQ (tones[0]["tone"], c.presenceTone);
            EXPECT_EQ (tones[0]["param"].toString(), *c.presenceParam != 0 ? juce::String (c.presenceParam)
                                                                           : rig.processor.channels().toneParameter (channel, 0));
            EXPECT_TRUE (tones[0]["icon"].isVoid());
        }
        EXPECT_TRUE (tonesOf (exported.root, 2).isVoid()) << "an entry past the lineup's channels";
    }

    QuorRig rig;
    juce::var bare (new juce::DynamicObject());
    juce::var world (new juce::DynamicObject());
    quor::writeWebNodes (*rig, *bare.getDynamicObject(), *world.getDynamicObject());
    EXPECT_FALSE (bare.getDynamicObject()->hasProperty ("lineup"));
    EXPECT_TRUE (world.getDynamicObject()->hasProperty ("knobs"));
}

TEST (QuorWebExtras, cutsTheDialHoleClearInsideAndUnchangedBeyondOnePixel)
{
    juce::Image image (juce::Image::ARGB, 3344, 1882, false);
    image.clear (image.getBounds(), juce::Colour (0xFF336699u));
    quor::dialHole (image);
    EXPECT_EQ (image.getPixelAt (238, 1129).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (238 + 74, 1129).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (238 + 77, 1129), juce::Colour (0xFF336699u));
    EXPECT_EQ (image.getPixelAt (238, 1129 + 77), juce::Colour (0xFF336699u));
    const auto edge = image.getPixelAt (238 + 75, 1129 + 10); // 75.7 from the centre
    EXPECT_GT (edge.getAlpha(), 0);
    EXPECT_LT (edge.getAlpha(), 255);

    juce::Image small (juce::Image::ARGB, 161, 2000, false);
    small.clear (small.getBounds(), juce::Colours::white);
    quor::dialHole (small);
    EXPECT_EQ (small.getPixelAt (160, 1129).getAlpha(), 255);
}

TEST (QuorWebExtras, writesTheCabinDialAndRestsTheLeverAtTheOpeningPlace)
{
    QuorRig rig;
    const auto folder = exportFolder ("quor-web-stills");
    rig->poseStillPlace (2);
    EXPECT_EQ (rig.processor.active(), 1);
    EXPECT_EQ (rig->lever.place, 2);
    rig->poseStillPlace (0); // the amp bypassed, the channel kept
    EXPECT_TRUE (rig.processor->bypass().get());
    EXPECT_EQ (rig.processor.active(), 1);
    rig->lever.place = 2;
    rig->lever.velocity = 3.0f;

    juce::var root (rootWithFaces (2)), world (new juce::DynamicObject());
    const kestruneamp::face::ScopedWebpMethod quickEncoder (0); // what the case checks does not depend on it
    rig->webExtras (folder, *root.getDynamicObject(), *world.getDynamicObject());
    EXPECT_EQ (rig->lever.place, 0);
    EXPECT_EQ (rig->lever.position, 0.0f);
    EXPECT_EQ (rig->lever.velocity, 0.0f);
    EXPECT_TRUE (world.getDynamicObject()->hasProperty ("lever"));
    for (const char* name : { "cabin-dial.webp", "cabin-dial@1x.webp", "cabin-dial@half.webp" })
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
    EXPECT_TRUE (rig->stillOf (0).isNull());

    // The console's poster run gets the three places, the parked opening place and the window.
    EXPECT_EQ (rig->posterCount, 3);
    EXPECT_EQ (rig->leadPosterIndex, 0);
    EXPECT_TRUE (rig->posePoster && rig->frameFor && rig->stillFor);
    EXPECT_TRUE (rig->stillFor (1).isNull());
    EXPECT_EQ (rig->sceneWindow, quor::glassArea);
    ASSERT_EQ (rig->hiddenForPosters.size(), 1u);
    EXPECT_EQ (rig->hiddenForPosters[0].getComponent(), rig->windscreen.get());
    rig->posePoster (2);
    EXPECT_FALSE (rig.processor->bypass().get());
    EXPECT_EQ (rig->lever.place, 2);
}

TEST (QuorWebExtras, theWholeExportLeavesTheChannelTheParkingAndTheHistoryAsItFoundThem)
{
    // Parked on FAST (the run poses SLOW after it), its drawn cabinet in, with a step to undo and
    // one to redo.
    QuorRig rig;
    auto& workspace = rig.processor->workspace();
    workspace.beginChange();
    rig.processor.engine().selectChannel (0); // FAST
    workspace.endChange();
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&rig] { return rig.processor->parameters().state.hasProperty ("cab_ir_user"); }, 30000));
    for (const float threshold : { -20.0f, -30.0f })
    {
        workspace.beginEdit ("Squeeze");
        rig.processor.set ("comp_threshold", threshold);
        workspace.endEdit();
    }
    workspace.undo();
    rig.processor->bypass().setValueNotifyingHost (1.0f);
    ASSERT_TRUE (rig->parked);
    const auto undoSteps = workspace.activeHistory().undoSteps.size();
    ASSERT_EQ (workspace.activeHistory().redoSteps.size(), 1u);

    const juce::TemporaryFile folder;
    const face::ScopedWebpMethod quickEncoder (0); // what the case checks does not depend on it
    rig->posterDelayScale = 0.01;
    rig->exportForWeb (folder.getFile());
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&folder] { return folder.getFile().getChildFile ("done.txt").existsAsFile(); }, 120000));
    for (int tick = 0; tick < Workspace::settleTicks + 2; ++tick)
        workspace.tick();

    EXPECT_EQ (rig.processor.active(), 0);
    EXPECT_TRUE (rig.processor->bypass().get());
    EXPECT_TRUE (rig->parked);
    EXPECT_EQ (rig->lever.place, 0);
    EXPECT_EQ (rig.processor.value ("comp_threshold"), -20.0f);
    EXPECT_EQ (workspace.activeHistory().undoSteps.size(), undoSteps);
    EXPECT_EQ (workspace.activeHistory().redoSteps.size(), 1u);
    EXPECT_EQ (workspace.changeDepthNow(), 0);
}

TEST (QuorWebExtras, keepsOnlyTheFirstValidFrameAsTheStill)
{
    QuorRig rig;
    const auto folder = exportFolder ("quor-web-still");
    juce::Image first (juce::Image::ARGB, 8, 8, true), second (juce::Image::ARGB, 8, 8, true);
    first.clear (first.getBounds(), juce::Colours::red);
    second.clear (second.getBounds(), juce::Colours::blue);
    rig->keepStill ({}, folder);
    EXPECT_FALSE (folder.getChildFile ("still.webp").exists());
    rig->keepStill (first, folder);
    rig->keepStill (second, folder);
    EXPECT_EQ (rig->stillOf (1).getPixelAt (0, 0), juce::Colours::red);
    EXPECT_EQ (rig->stillOf (2).getPixelAt (0, 0), juce::Colours::red);
    EXPECT_TRUE (folder.getChildFile ("still.webp").existsAsFile());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "still*").size(), 1);
}
