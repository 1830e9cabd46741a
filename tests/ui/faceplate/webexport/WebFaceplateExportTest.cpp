#include "faceplate/webexport/WebFaceplate.h"

#include "EditorFixture.h"
#include "ExportTestHelpers.h"
#include "MessageLoop.h"
#include "TestDevices.h"
#include "faceplate/WebFaceplateHooks.h"
#include "processor/AmpProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kestruneamp;
using kestrune::testing::allInside;
using kestrune::testing::memberNames;
using kestrune::testing::parameterValues;

TEST (WebFaceplateExport, theEditorsHookWritesTheWholeFolderAndLeavesTheEditorAsItWas)
{
    using kestrune::testing::TestDevice;
    const kestrune::testing::ScopedDevices devices (kestrune::testing::editionWithEditor().name,
                                                    { { .folder = "Trio A", .rigId = "trio-a", .family = "Trio" },
                                                      { .folder = "Trio B", .rigId = "trio-b", .family = "Trio" },
                                                      { .folder = "Trio C", .rigId = "trio-c", .family = "Trio" } });
    const auto parent = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("web-export-run");
    parent.deleteRecursively();
    const auto folder = parent.getChildFile ("out");
    folder.getChildFile ("done.txt").create(); // an older run's mark goes first

    kestrune::testing::EditorFixture fixture;
    auto& processor = fixture.processor;
    auto* device = processor.parameter ("preamp_device");
    const auto& list = processor.capturedBlock().devices();
    int trio = -1;
    for (int i = 0; i < list.size(); ++i)
        if (list.getReference (i).id == "trio-b")
            trio = i;
    ASSERT_GE (trio, 0);
    device->setValueNotifyingHost (device->convertTo0to1 (static_cast<float> (trio)));
    fixture.set ("gate_on", 1.0f);
    const auto before = parameterValues (processor);

    // The hook's three seconds are not waited for: its delay is noted and the run posted at once.
    WebFaceplate::installRunner();
    std::vector<int> delays;
    WebFaceplateHooks::replaceDelay ([&delays] (int milliseconds, std::function<void()> call) {
        delays.push_back (milliseconds);
        juce::MessageManager::callAsync (std::move (call));
    });
    ::setenv ("KESTRUNEAMP_WEB_EXPORT", folder.getFullPathName().toRawUTF8(), 1);
    const auto armed = juce::Time::getMillisecondCounterHiRes();
    auto& editor = fixture.open();
    ::unsetenv ("KESTRUNEAMP_WEB_EXPORT");
    const auto viz = processor.parameters().state.hasProperty (editor.faceplateView().ampPanel().pictureId());
    const auto done = folder.getChildFile ("done.txt");
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return done.existsAsFile() && done.getSize() == 4; }, 120000));
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - armed) / 1000.0;
    WebFaceplateHooks::replaceDelay (nullptr);
    WebFaceplateHooks::replaceRunner (nullptr);
    EXPECT_EQ (delays, std::vector<int> { 3000 });
    EXPECT_EQ (done.loadFileAsString(), "done");

    const auto document = juce::JSON::parse (folder.getChildFile ("places.json"));
    EXPECT_EQ (memberNames (document), (std::vector<juce::String> { "format", "schema", "stage", "scale", "places", "cabin",
                                                                    "cabin1x", "posters", "device", "lineup", "look",
                                                                    "posterPatches", "sprites" }));
    EXPECT_EQ (document["format"].toString(), "kestruneamp-web-faceplate");
    EXPECT_EQ (static_cast<int> (document["schema"]), 1);
    EXPECT_EQ (static_cast<int> (document["scale"]), 2);
    EXPECT_EQ (static_cast<int> (document["stage"]["w"]), editor.minimumWidth() + 4);
    EXPECT_EQ (static_cast<int> (document["stage"]["h"]), editor.totalHeight());
    EXPECT_EQ (memberNames (document["look"]).back(), "references");
    EXPECT_EQ (memberNames (document["places"]).front(), "amp");

    const auto sprites = memberNames (document["sprites"]);
    for (const auto& path : sprites)
        EXPECT_TRUE (folder.getChildFile (path).existsAsFile()) << path;
    const auto cabin = juce::PNGImageFormat::loadFrom (folder.getChildFile ("cabin@1x.png"));
    EXPECT_EQ (cabin.getWidth(), editor.minimumWidth() + 4);

    const auto posters = document["posters"];
    ASSERT_EQ (posters.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const auto pack = posters[i]["pack"].toString();
        const auto name = WebFaceplate::slug (pack);
        EXPECT_TRUE (folder.getChildFile (posters[i]["poster"].toString()).existsAsFile()) << pack;
        EXPECT_TRUE (folder.getChildFile ("sprites/device-" + name + ".png").existsAsFile()) << pack;
        EXPECT_TRUE (folder.getChildFile ("sprites/key-" + name + "-lit.png").existsAsFile()) << pack;
        EXPECT_TRUE (folder.getChildFile ("sprites/key-" + name + "-unlit.png").existsAsFile()) << pack;
    }
    EXPECT_EQ (document["device"]["channels"].size(), 3);
    EXPECT_EQ (document["lineup"]["channels"].size(), 3);
    EXPECT_TRUE (allInside (folder));

    // The pre-run state is back: every value, the picture property, the view.
    EXPECT_EQ (parameterValues (processor), before);
    EXPECT_EQ (processor.parameters().state.hasProperty (editor.faceplateView().ampPanel().pictureId()), viz);
    std::cout << "export: " << seconds << " s from arming, " << sprites.size() << " sprites\n";
}

TEST (WebFaceplateExport, withoutDevicesThereAreNoPostersAndNoDevice)
{
    kestrune::testing::EditorFixture fixture;
    ASSERT_TRUE (fixture.processor.capturedBlock().devices().isEmpty());
    auto& editor = fixture.open();
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("web-export-empty");
    folder.deleteRecursively();
    WebFaceplate (editor, folder).writeAll();

    const auto document = juce::JSON::parse (folder.getChildFile ("places.json"));
    EXPECT_EQ (document["posters"].size(), 0);
    EXPECT_TRUE (document["posters"].isArray());
    EXPECT_TRUE (document["device"].isVoid());
    EXPECT_FALSE (document["lineup"].hasProperty ("channels"));
    EXPECT_TRUE (folder.getChildFile ("cabin.png").existsAsFile());
    EXPECT_EQ (folder.getChildFile ("done.txt").loadFileAsString(), "done");
}

TEST (WebFaceplateSections, theCabinetPicturesTheLastTenTitlesAndTheCatalogNamesThem)
{
    EXPECT_EQ (WebFaceplate::irStateValues (25), (std::vector<int> { 21, 22, 23, 24 }));
    EXPECT_TRUE (WebFaceplate::irStateValues (21).empty());
    EXPECT_EQ (WebFaceplate::irStateValues (31).size(), 10u);
    EXPECT_EQ (WebFaceplate::irStateValues (31).back(), 30);

    juce::StringArray titles;
    for (int i = 0; i < 25; ++i)
        titles.add ("TITLE " + juce::String (i));
    titles.set (22, "DARK MATTER");
    std::vector<device::IrLibrary::FactoryIr> entries (23);
    entries[21].fileName = "21-title-21.wav";
    const auto catalog = WebFaceplate::irCatalog (titles, entries);
    ASSERT_EQ (catalog.size(), 4);
    EXPECT_EQ (static_cast<int> (catalog[0]["index"]), 21);
    EXPECT_EQ (catalog[0]["file"].toString(), "21-title-21.wav");
    EXPECT_EQ (catalog[1]["sprite"].toString(), "sprites/ir-dark-matter.png");
    EXPECT_EQ (catalog[3]["file"].toString(), ""); // beyond the entries
    EXPECT_EQ (WebFaceplate::toneTypeName (-3), "clean");
    EXPECT_EQ (WebFaceplate::toneTypeName (9), "modern");
}

TEST (WebFaceplateSections, theDeviceAreaIsWidenedBySixAndReferencesNameEachBand)
{
    kestrune::testing::EditorFixture fixture;
    auto& editor = fixture.open();
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("web-export-sections");
    folder.deleteRecursively();
    folder.getChildFile ("sprites").createDirectory();
    WebFaceplate run (editor, folder);
    auto& amp = editor.faceplateView().ampPanel();
    amp.deviceSelectorView().setBounds (100, 4, 40, 18);
    const auto place = run.ampPlace();
    const auto at = place["device"]["live"]["at"];
    const auto origin = run.rootPosition (amp);
    EXPECT_EQ (static_cast<float> (at["x"]), origin.x + 94.0f);
    EXPECT_EQ (static_cast<float> (at["w"]), 52.0f);
    EXPECT_EQ (static_cast<float> (at["y"]), origin.y + 4.0f);
    EXPECT_EQ (place["tones"].size(), static_cast<int> (amp.eqSection().bands.size()));

    auto* gain = fixture.processor.parameter ("preamp_gain");
    gain->setValueNotifyingHost (0.37f);
    const auto kept = gain->getValue();
    const auto references = run.references();
    EXPECT_EQ (gain->getValue(), kept);
    const auto keys = memberNames (references);
    EXPECT_EQ (keys.front(), "gain");
    EXPECT_EQ (keys.back(), "eqCurve");
    for (const auto& band : amp.eqSection().bands)
    {
        const auto key = WebFaceplate::slug (band.name);
        EXPECT_EQ (references[juce::Identifier (key)]["min"].toString(), "sprites/ref-" + key + "-min.png") << band.name;
    }
    EXPECT_EQ (references["outColumn"]["-12"].toString(), "sprites/ref-out-column-minus12.png");
    EXPECT_TRUE (folder.getChildFile ("sprites/ref-out-column-minus12.png").existsAsFile());
    EXPECT_EQ (WebFaceplate::slug ("Lo Mid"), "lo-mid");
}
