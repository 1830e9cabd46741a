#include "EngineFixture.h"

#include "face/Presets.h"
#include "processor/ParameterDefaults.h"
#include "tables/PresetSound.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace kestruneamp;
using kestrune::testing::ConsoleProcessor;
using kestrune::testing::runTimerStep;
namespace keys = channels::keys;

namespace
{
// A console processor of an edition with its channel presets, over an empty preset folder.
struct PresetRig
{
    explicit PresetRig (const kestrune::testing::EngineEdition& edition = kestrune::testing::engineEditions()[2])
        : processor (edition.product(), edition.devices()), presets (*processor, processor.channels())
    {
        presets.location().folder().deleteRecursively();
        runTimerStep (*processor);
    }
    ~PresetRig() { presets.location().folder().deleteRecursively(); }

    juce::String property (const juce::Identifier& name) { return processor.node().getProperty (name).toString(); }
    const auto& undoSteps() { return processor->workspace().activeHistory().undoSteps; }

    ConsoleProcessor processor;
    channels::Presets presets;
};

// The parameter values of a state tree by id.
std::map<juce::String, juce::String> parameterValues (const juce::ValueTree& state)
{
    std::map<juce::String, juce::String> values;
    for (const auto& child : state)
        if (child.hasProperty ("id"))
            values[child["id"].toString()] = juce::String (static_cast<double> (child["value"]));
    return values;
}
} // namespace

TEST (ChannelPresets, aSavedSoundIsChangedOnlyByWhatMakesAnotherSound)
{
    PresetRig rig;
    rig.processor.set ("comp_threshold", -18.0f);
    ASSERT_TRUE (rig.presets.save ("Warm"));
    EXPECT_EQ (rig.presets.currentName(), "Warm");
    EXPECT_FALSE (rig.presets.isChanged());

    // The processor's own ticks (device restore, selection sync, state refresh) change no sound.
    for (int i = 0; i < 20; ++i)
        runTimerStep (*rig.processor);
    EXPECT_FALSE (rig.presets.isChanged());

    rig.processor.set ("comp_threshold", -30.0f);
    EXPECT_TRUE (rig.presets.isChanged());
    rig.processor.set ("comp_threshold", -18.0f);
    EXPECT_FALSE (rig.presets.isChanged());

    // The input trim and the smoothing switch are the player's, not the sound's.
    rig.processor.set ("in_trim", 6.0f);
    rig.processor.set ("preamp_smooth", rig.processor.value ("preamp_smooth") > 0.5f ? 0.0f : 1.0f);
    EXPECT_FALSE (rig.presets.isChanged());

    // A sound with no preset is never "changed".
    rig.presets.remember ({});
    EXPECT_EQ (rig.property (keys::presetSound), "");
    rig.processor.set ("comp_threshold", -40.0f);
    EXPECT_FALSE (rig.presets.isChanged());
}

TEST (ChannelPresets, theFingerprintIgnoresTheChannelParameterAndThePresetsOwnProperties)
{
    PresetRig rig;
    const auto before = rig.presets.sound();
    EXPECT_EQ (before, rig.presets.sound());

    rig.processor.node().setProperty (keys::preset, "Other", nullptr);
    rig.processor.node().setProperty (keys::presetSound, "123", nullptr);
    rig.processor.set ("preamp_device", rig.processor.value ("preamp_device") + 1.0f);
    auto* channel = rig.processor->parameter (rig.processor.lineup().channelParameter);
    channel->setValueNotifyingHost (channel->getValue() > 0.5f ? 0.0f : 1.0f);
    EXPECT_EQ (rig.presets.sound(), before);

    // A channel's remembered values count: the left channel's record holds a turned knob.
    rig.processor.set ("comp_threshold", -25.0f);
    const auto turned = rig.presets.sound();
    rig.processor.engine().selectChannel (0);
    rig.processor.set ("comp_threshold", rig.processor.defaultOf ("comp_threshold"));
    EXPECT_NE (rig.presets.sound(), turned);
    EXPECT_NE (rig.presets.sound(), before);
}

TEST (ChannelPresets, theFingerprintIsTheFrameworksTextHashInHexadecimal)
{
    juce::ValueTree tree ("state");
    tree.setProperty ("a", 1, nullptr);
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<state a=\"1\"/>\r\n";
    ASSERT_EQ (tree.createXml()->toString(), text);

    std::uint64_t h = 0;
    for (const auto c : text) // ASCII: characters are code points
        h = h * 101u + static_cast<std::uint64_t> (c);
    char hex[32];
    std::snprintf (hex, sizeof (hex), "%llx", static_cast<unsigned long long> (h));

    EXPECT_EQ (channels::presetSoundDigest (tree), juce::String (hex));
    EXPECT_EQ (channels::presetSoundDigest (tree), "830a0c694519d7b5"); // the same in every run and build
}

TEST (ChannelPresets, theFileIsTheTaggedStateAsWrappedXmlTextWithCrLf)
{
    PresetRig rig;
    ASSERT_TRUE (rig.presets.save ("Text"));
    const auto file = rig.presets.location().fileFor ("Text");
    EXPECT_EQ (file.getFileName(), "Text.cindralbass");

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<state "));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);

    const auto tree = rig.presets.location().read ("Text");
    EXPECT_EQ (tree["product"].toString(), "CindralBass");
    EXPECT_EQ (tree["chain"].toString(), "bass");
    EXPECT_EQ (tree.createXml()->toString(), text);                            // the framework's default text: declaration, wrap 60, CR LF
    EXPECT_EQ (tree.getChildWithName ("walker")["preset"].toString(), "Text"); // the file carries its own name
}

TEST (ChannelPresets, aNameIsSavedUnderItsLegalFileNameAndANameWithoutOneIsRefused)
{
    PresetRig rig;
    ASSERT_TRUE (rig.presets.save ("Low: End?"));
    EXPECT_TRUE (rig.presets.location().folder().getChildFile ("Low End.cindralbass").existsAsFile());
    EXPECT_EQ (rig.presets.currentName(), "Low: End?");
    EXPECT_TRUE (rig.presets.exists ("Low: End?"));

    for (const auto* name : { "", "???", ".hidden", "/" })
    {
        EXPECT_FALSE (rig.presets.save (name)) << name;
        EXPECT_FALSE (rig.presets.rename (name)) << name;
        EXPECT_EQ (rig.presets.currentName(), "Low: End?") << name;
    }
    EXPECT_EQ (rig.presets.location().names(), juce::StringArray ({ "Low End" }));
}

TEST (ChannelPresets, eachEditionListsOnlyItsOwnPresets)
{
    const char* extensions[] = { ".quorvalebass", ".marlunebass", ".cindralbass" };
    for (size_t i = 0; i < 3; ++i)
    {
        PresetRig rig (kestrune::testing::engineEditions()[i]);
        EXPECT_EQ (rig.presets.location().extension, extensions[i]);
        ASSERT_TRUE (rig.presets.save ("Own"));

        // Edition A's file and the other editions' files, in this edition's own folder.
        const auto folder = rig.presets.location().folder();
        folder.getChildFile ("Faceplate.kestruneamp").replaceWithText ("<state/>");
        for (const auto* other : extensions)
            if (other != extensions[i])
                folder.getChildFile (juce::String ("Other") + other).replaceWithText ("<state/>");

        EXPECT_EQ (rig.presets.location().names(), juce::StringArray ({ "Own" })) << extensions[i];
        EXPECT_FALSE (rig.presets.exists ("Faceplate")) << extensions[i];
    }
}

TEST (ChannelPresets, renameRefusesTheCurrentNameAnExistingFileAndAMissingCurrentFile)
{
    PresetRig rig;
    ASSERT_TRUE (rig.presets.save ("Warm"));
    rig.processor.set ("comp_threshold", -22.0f);
    ASSERT_TRUE (rig.presets.save ("Cold"));
    const auto folder = rig.presets.location();
    const auto warmText = folder.fileFor ("Warm").loadFileAsString();
    const auto coldText = folder.fileFor ("Cold").loadFileAsString();
    const auto sound = rig.property (keys::presetSound);
    rig.processor->workspace().flushPending();
    const auto steps = rig.undoSteps().size();

    EXPECT_FALSE (rig.presets.rename ("Cold"));
    EXPECT_FALSE (rig.presets.rename ("Warm"));
    EXPECT_EQ (folder.fileFor ("Warm").loadFileAsString(), warmText);
    EXPECT_EQ (folder.fileFor ("Cold").loadFileAsString(), coldText);
    EXPECT_EQ (rig.presets.currentName(), "Cold");

    ASSERT_TRUE (rig.presets.rename ("Deep"));
    EXPECT_FALSE (folder.fileFor ("Cold").exists());
    EXPECT_EQ (folder.fileFor ("Deep").loadFileAsString(), coldText);
    EXPECT_EQ (rig.presets.currentName(), "Deep");
    EXPECT_EQ (rig.property (keys::presetSound), sound);
    EXPECT_EQ (rig.undoSteps().size(), steps); // a silent change, no undo step

    folder.fileFor ("Deep").deleteFile();
    EXPECT_FALSE (rig.presets.rename ("Deeper"));
    EXPECT_EQ (rig.presets.currentName(), "Deep");
}

TEST (ChannelPresets, initResetsAllButTheInputTrimAndTheNextTickStartsTheDefaultChannel)
{
    PresetRig rig;
    const auto& lineup = rig.processor.lineup();
    rig.processor.engine().selectChannel (0);
    rig.processor.set ("comp_threshold", -33.0f);
    rig.processor.set ("in_trim", 4.0f);
    rig.processor.set ("tuner_on", 0.0f);
    ASSERT_TRUE (rig.presets.save ("Before"));
    rig.processor->workspace().flushPending();
    const auto steps = rig.undoSteps().size();

    rig.presets.init();

    ASSERT_EQ (rig.undoSteps().size(), steps + 1);
    EXPECT_EQ (rig.undoSteps().back().label, "Init");
    EXPECT_FALSE (rig.processor.node().isValid());
    const auto device = rig.processor->defaultDeviceIndex();
    for (auto* parameter : rig.processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || ranged->getParameterID() == "bypass")
            continue;
        const auto expected = ranged->getParameterID() == "in_trim" ? 4.0f : ranged->convertFrom0to1 (params::resetValue (*ranged, device));
        EXPECT_NEAR (rig.processor.value (ranged->getParameterID()), expected, 1e-4f) << ranged->getParameterID();
    }

    // One tick later: the default channel with its first-run settings, and no current preset.
    runTimerStep (*rig.processor);
    ASSERT_TRUE (rig.processor.node().isValid());
    EXPECT_EQ (rig.processor.active(), lineup.defaultChannel);
    EXPECT_EQ (rig.processor.value ("tuner_on"), 1.0f);
    EXPECT_EQ (rig.processor.value ("cab_hpf_hz"), 80.0f);
    EXPECT_EQ (rig.presets.currentName(), "");
    EXPECT_FALSE (rig.presets.isChanged());
}

TEST (ChannelPresets, aLoadedPresetIsTheSavedSoundWithThePlayersTrimAndSmoothing)
{
    for (const auto& edition : kestrune::testing::engineEditions())
    {
        PresetRig rig (edition);
        rig.processor.set ("comp_threshold", -27.0f);
        rig.processor.set ("reverb_mix", 0.3f);
        ASSERT_TRUE (rig.presets.save ("Round")) << edition.label;
        const auto saved = parameterValues (rig.processor->parameters().copyState());
        const auto sound = rig.presets.sound();

        rig.processor.set ("comp_threshold", -12.0f);
        rig.processor.set ("in_trim", 3.0f);
        rig.processor.set ("preamp_smooth", rig.processor.value ("preamp_smooth") > 0.5f ? 0.0f : 1.0f);
        const auto trim = rig.processor.value ("in_trim");
        const auto smooth = rig.processor.value ("preamp_smooth");
        rig.processor.engine().selectChannel (rig.processor.active() == 0 ? 1 : 0);
        rig.processor->workspace().flushPending();
        const auto steps = rig.undoSteps().size();

        EXPECT_EQ (rig.presets.load ("Round"), channels::Presets::Loaded::loaded) << edition.label;

        ASSERT_EQ (rig.undoSteps().size(), steps + 1) << edition.label;
        EXPECT_EQ (rig.undoSteps().back().label, "Load Round") << edition.label;
        EXPECT_EQ (rig.presets.currentName(), "Round") << edition.label;
        EXPECT_EQ (rig.processor.value ("in_trim"), trim) << edition.label;
        EXPECT_EQ (rig.processor.value ("preamp_smooth"), smooth) << edition.label;
        auto loaded = parameterValues (rig.processor->parameters().copyState());
        loaded["in_trim"] = saved.at ("in_trim");
        loaded["preamp_smooth"] = saved.at ("preamp_smooth");
        EXPECT_EQ (loaded, saved) << edition.label;
        EXPECT_EQ (rig.presets.sound(), sound) << edition.label;

        for (int i = 0; i < 10; ++i)
            runTimerStep (*rig.processor);
        EXPECT_FALSE (rig.presets.isChanged()) << edition.label;
    }
}

TEST (ChannelPresets, initAndLoadCloseAnOpenEditAsAStepOfItsOwnFirst)
{
    for (const bool loads : { false, true })
    {
        SCOPED_TRACE (loads ? "load" : "init");
        PresetRig rig;
        ASSERT_TRUE (rig.presets.save ("Kept"));
        auto& workspace = rig.processor->workspace();
        workspace.flushPending();
        const auto steps = rig.undoSteps().size();

        // A tap-tempo run still open when the sound is replaced.
        workspace.beginEdit ("Tap tempo");
        rig.processor.set ("delay_bpm", 90.0f);
        if (loads)
            EXPECT_EQ (rig.presets.load ("Kept"), channels::Presets::Loaded::loaded);
        else
            rig.presets.init();

        EXPECT_EQ (workspace.editDepthNow(), 0);
        ASSERT_EQ (rig.undoSteps().size(), steps + 2);
        EXPECT_EQ (rig.undoSteps()[steps].label, "Tap tempo");
        EXPECT_EQ (rig.undoSteps().back().label, loads ? "Load Kept" : "Init");

        // The run's end finds nothing open, and a knob turned afterwards settles into a step of its own.
        workspace.endEdit();
        rig.processor.set ("comp_threshold", -30.0f);
        for (int i = 0; i <= Workspace::settleTicks + 1; ++i)
            runTimerStep (*rig.processor);
        ASSERT_EQ (rig.undoSteps().size(), steps + 3);
        EXPECT_EQ (rig.undoSteps().back().kind, Workspace::Step::settled);
    }
}

TEST (ChannelPresets, aFailedWriteKeepsThePresetThatWasCurrent)
{
    PresetRig rig;
    ASSERT_TRUE (rig.presets.save ("Old"));
    const auto sound = rig.property (keys::presetSound);
    rig.processor.set ("comp_threshold", -31.0f);

    // A file where the preset folder belongs: nothing can be written there, not even by the superuser.
    const auto folder = rig.presets.location().folder();
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    EXPECT_FALSE (rig.presets.save ("New"));
    EXPECT_EQ (rig.presets.currentName(), "Old");
    EXPECT_EQ (rig.property (keys::presetSound), sound);
    EXPECT_TRUE (rig.presets.isChanged());

    // A state that had no current preset gets none.
    rig.presets.remember ({});
    rig.processor.node().removeProperty (keys::preset, nullptr);
    rig.processor.node().removeProperty (keys::presetSound, nullptr);
    EXPECT_FALSE (rig.presets.save ("New"));
    EXPECT_FALSE (rig.processor.node().hasProperty (keys::preset));
    EXPECT_FALSE (rig.processor.node().hasProperty (keys::presetSound));
    folder.deleteFile();
}

TEST (ChannelPresets, aLoadWhileTheWorkspaceIsBusyStoresAndRemembersNothing)
{
    PresetRig rig;
    rig.processor.set ("comp_threshold", -29.0f);
    ASSERT_TRUE (rig.presets.save ("Inner"));
    rig.processor.set ("comp_threshold", -11.0f);
    rig.presets.remember ("Outer");

    // The workspace's change report runs while it stores a slot: a load from there finds it busy.
    auto& workspace = rig.processor->workspace();
    std::optional<channels::Presets::Loaded> inner;
    workspace.onChange = [&] (int) {
        if (! inner)
            inner = rig.presets.load ("Inner");
    };
    auto copy = rig.processor->parameters().copyState();
    channels::Presets::setParamValue (copy, "comp_threshold", -15.0f);
    workspace.storeSlot (workspace.activeSlot(), copy, "Store");
    workspace.onChange = nullptr;

    ASSERT_TRUE (inner.has_value());
    EXPECT_EQ (*inner, channels::Presets::Loaded::busy);
    EXPECT_EQ (rig.processor.value ("comp_threshold"), -15.0f);
    EXPECT_EQ (rig.undoSteps().back().label, "Store");
    EXPECT_EQ (rig.presets.currentName(), "Outer");
}

TEST (ChannelPresets, aFileThatIsNoPresetOfThisChainIsRefusedAndChangesNothing)
{
    PresetRig rig;
    ASSERT_TRUE (rig.presets.save ("Mine"));
    const auto folder = rig.presets.location();
    const auto mine = folder.fileFor ("Mine").loadFileAsString();

    // Each row: a file's text that is no preset of the bass chain.
    const std::vector<juce::String> refused {
        mine.replace ("chain=\"bass\"", "chain=\"guitar\""),
        mine.replace ("<state ", "<Workspace ").replace ("</state>", "</Workspace>"),
        "",
        "not xml",
    };
    juce::MemoryBlock before;
    rig.processor->getStateInformation (before);
    const auto steps = rig.undoSteps().size();

    for (size_t i = 0; i < refused.size(); ++i)
    {
        ASSERT_TRUE (folder.fileFor ("Other").replaceWithText (refused[i])) << i;
        EXPECT_EQ (rig.presets.load ("Other"), channels::Presets::Loaded::refused) << i;
        juce::MemoryBlock after;
        rig.processor->getStateInformation (after);
        EXPECT_EQ (after, before) << i;
        EXPECT_EQ (rig.undoSteps().size(), steps) << i;
        EXPECT_EQ (rig.presets.currentName(), "Mine") << i;
    }
    EXPECT_EQ (rig.presets.load ("Missing"), channels::Presets::Loaded::refused);
}
