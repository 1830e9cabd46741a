#include "CindralWebRig.h"

#include "ChannelFixtures.h"
#include "WebJsonNumbers.h"
#include "kit/ImageFromWebp.h"
#include "processor/AmpProcessor.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::cindralweb::keysOf;
using kestrune::testing::cindralweb::WebRig;

namespace
{
// A switch of n positions, each with a band of its own.
nlohmann::json steppedSwitch (const std::string& name, int n)
{
    auto positions = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        positions.push_back ({ { "value", "P" + std::to_string (i) },
                               { "sections", { { { "type", "bell" }, { "hz", 60 }, { "q", 1 }, { "gain_db", 2.0 * i } } } } });
    return { { "name", name }, { "reference", "P0" }, { "positions", positions } };
}

juce::Image decoded (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return imageFromWebp (bytes.getData(), bytes.getSize());
}

const juce::StringArray walkerKeys { "dome", "gears", "channelGears", "horizon", "lever", "knobs",
                                     "rings", "knobNameY", "cabWordY", "diWordY", "columns", "midFreq",
                                     "switches", "squeeze", "cabinetScreen", "readings", "readingPx" };
} // namespace

TEST (CindralWebExport, theWholeExportOverTheGeneratedArtWithoutAFrameOfTheScene)
{
    WebRig rig;
    auto& editor = *rig.editor;
    editor.posterDelayScale = 0.01;
    editor.selectChannel (1);
    editor.tap(); // an open tap-tempo edit, committed before the first pose
    editor.after.stopTimer();
    auto& workspace = rig.processor->workspace();
    ASSERT_EQ (workspace.editDepthNow(), 1);
    editor.beforeFirstPose = [&workspace] { EXPECT_EQ (workspace.editDepthNow(), 1); };
    std::size_t stepsAfterTheTap = 0;
    editor.afterFirstPose = [&workspace, &stepsAfterTheTap] {
        EXPECT_EQ (workspace.editDepthNow(), 0);
        stepsAfterTheTap = workspace.activeHistory().undoSteps.size();
    };

    ASSERT_TRUE (rig.run (240000));
    const auto folder = rig.folder.getFile();
    const auto document = juce::JSON::parse (folder.getChildFile ("places.json"));
    const auto keys = keysOf (document);

    // The document's keys in their order: the edition's between "look" and "world", the lead
    // poster's after it.
    const juce::StringArray ordered { "format", "cabinScale", "drive", "tunerStrip", "lineup", "boostLevel", "look", "window",
                                      "stills", "world", "poster", "poster1x", "posterHalf", "posterStill", "posterHole",
                                      "posterWindow", "posters", "posterPatches", "spriteBounds" };
    int last = -1;
    for (const auto& key : ordered)
    {
        const int at = keys.indexOf (key);
        EXPECT_GT (at, last) << key;
        last = at;
    }
    EXPECT_EQ (keys.indexOf ("stills") + 1, keys.indexOf ("world"));
    EXPECT_EQ (document["posterWindow"].toString(), "still: the still the app ships, as its STILL mode shows it");
    EXPECT_EQ (document["posters"].size(), 2);

    // The cabin stills at twice, once and half the face.
    const std::pair<const char*, juce::Point<int>> sizes[] { { "cabin.webp", { 3344, 1882 } },
                                                             { "cabin@1x.webp", { 1672, 941 } },
                                                             { "cabin@half.webp", { 836, 470 } } };
    for (const auto& [name, size] : sizes)
    {
        const auto picture = decoded (folder.getChildFile (name));
        EXPECT_EQ (juce::Point<int> (picture.getWidth(), picture.getHeight()), size) << name;
    }

    // Every sprite bound names a written file, the emblem and both channels' tone icons among them.
    const auto bounds = keysOf (document["spriteBounds"]);
    EXPECT_TRUE (bounds.contains ("knob-tone"));
    for (const auto& name : bounds)
        EXPECT_TRUE (folder.getChildFile ("sprites/" + name + ".webp").existsAsFile()) << name;
    for (const auto& file : folder.getChildFile ("sprites").findChildFiles (juce::File::findFiles, false))
        EXPECT_TRUE (bounds.contains (file.getFileNameWithoutExtension())) << file.getFileName();

    // The history patch: the picture's history area joined by the undo, redo and register keys.
    auto history = editor.picture->historyArea().toFloat();
    for (auto* key : { editor.undoKey.get(), editor.redoKey.get(), editor.registerKeys[0].get(), editor.registerKeys[3].get() })
        history = history.getUnion (key->getBoundsInParent().toFloat());
    const auto patch = document["posterPatches"][0];
    EXPECT_EQ (patch["name"].toString(), "history");
    EXPECT_EQ (juce::Rectangle<double> (patch["x"], patch["y"], patch["w"], patch["h"]), history.toDouble());

    const auto lineup = document["lineup"];
    EXPECT_GE (static_cast<int> (lineup["cabSteps"]), 2);
    ASSERT_EQ (lineup["channels"].size(), 2);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (lineup["channels"][c]["pair"], cindral::lineup().pairedChannels ? juce::var (c ^ 1) : juce::var());

    // "walker.json": the 17 keys of the world, CR LF, no byte-order mark.
    const auto walkerFile = folder.getChildFile ("walker.json");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (walkerFile.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_NE (static_cast<unsigned char> (text[0]), 0xef);
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    const auto walker = juce::JSON::parse (text);
    EXPECT_EQ (keysOf (walker), walkerKeys);
    EXPECT_EQ (juce::JSON::toString (walker), juce::JSON::toString (document["world"]));
    EXPECT_TRUE (folder.getChildFile ("still.webp").existsAsFile());
    EXPECT_EQ (document["stills"][0].toString(), "still.webp");

    // Single-precision constants as their doubles (printed to 15 decimals): 257.7 is not exact,
    // 529.25 is.
    const double grX = walker["squeeze"]["slot"]["x"];
    EXPECT_NEAR (grX, static_cast<double> (257.7f), 1.0e-12);
    EXPECT_GT (std::abs (grX - 257.7), 1.0e-6);
    EXPECT_EQ (static_cast<double> (walker["columns"][3]["slot"]["x"]), 529.25);
    // Only the gears and the switches' values are integers; every other number is a double.
    EXPECT_EQ (kestrune::testing::integersOutside (walker, { "gears", "channelGears", "values" }), std::vector<std::string>());

    // The frames were asked for the lead channel shown, then each pose in its own gear; at the
    // end the lead channel is shown again.
    EXPECT_EQ (rig.editor->requests, (std::vector<std::pair<int, int>> { { 1, 2 }, { 0, 1 }, { 1, 2 } }));
    EXPECT_EQ (channels::currentChannel (*rig.processor, cindral::lineup()), 1);
    EXPECT_TRUE (rig.editor->windscreen->isVisible());

    // The poses and the cabinets they asked for left no undo step of their own.
    for (int tick = 0; tick < Workspace::settleTicks + 2; ++tick)
        workspace.tick();
    EXPECT_EQ (workspace.activeHistory().undoSteps.size(), stepsAfterTheTap);
}

TEST (CindralWebExport, theUltraSwitchesAndTheMidFaderFollowTheCurrentChannelsDevice)
{
    using kestrune::testing::channels::frequencySelector;
    using kestrune::testing::channels::knob;
    const struct
    {
        const char* title;
        nlohmann::json tone;
        std::vector<juce::var> values; // of the first ultra switch; empty: the cut switches alone
        bool secondUltra;
        bool fixedFrequency;
    } cases[] {
        { "three positions", { steppedSwitch ("Lo", 3), steppedSwitch ("Hi", 2) }, { 0.0, 0.5, 1.0 }, true, false },
        { "two positions", { steppedSwitch ("Lo", 2) }, { 0.0, 1.0 }, false, false },
        { "five positions", { steppedSwitch ("Lo", 5) }, { 0.0, 0.25, 0.5, 0.75, 1.0 }, false, false },
        { "no switch, a rangeless control",
          { knob ("Bass"), frequencySelector ("Freq", { 220, 450, 800 }), knob ("Middle", 450.0, "Freq") },
          {},
          false,
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        WebRig rig (kestrune::testing::channels::devicesFor (cindral::lineup(), c.tone));
        juce::DynamicObject::Ptr document (new juce::DynamicObject()), world (new juce::DynamicObject());
        rig.editor->webExtras (rig.folder.getFile(), *document, *world);
        EXPECT_EQ (keysOf (juce::var (world.get())), walkerKeys);
        EXPECT_EQ (keysOf (juce::var (document.get())), (juce::StringArray { "window", "stills" }));

        const auto switches = world->getProperty ("switches");
        const int expected = 2 + (c.values.empty() ? 0 : 1) + (c.secondUltra ? 1 : 0);
        ASSERT_EQ (switches.size(), expected);
        EXPECT_EQ (switches[0]["id"].toString(), "lowCut");
        EXPECT_EQ (switches[1]["id"].toString(), "highCut");
        if (! c.values.empty())
        {
            const auto ultra = switches[2];
            EXPECT_EQ (ultra["id"].toString(), "ultraLo");
            EXPECT_EQ (*ultra["values"].getArray(), juce::Array<juce::var> (c.values.data(), static_cast<int> (c.values.size())));
            EXPECT_EQ (ultra["param"].toString(), "preamp_meas1");
            EXPECT_EQ (ultra["paramPerChannel"].size(), 2);
        }

        const auto mid = world->getProperty ("midFreq");
        EXPECT_TRUE (mid.getDynamicObject()->hasProperty ("map"));
        EXPECT_EQ (mid["map"].isVoid(), c.fixedFrequency);
        EXPECT_EQ (mid["param"].toString(), c.fixedFrequency ? "preamp_meas2" : "preamp_eq_b1_hz");

        EXPECT_EQ (rig.editor->posterCount, 2);
        EXPECT_EQ (rig.editor->sceneWindow, juce::Rectangle<float> (0, 0, 1672, 525));
        ASSERT_EQ (rig.editor->hiddenForPosters.size(), 1u);
        EXPECT_EQ (rig.editor->hiddenForPosters[0].getComponent(), rig.editor->windscreen.get());
    }
}
