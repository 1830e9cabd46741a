#include "faceplate/webexport/WebFaceplate.h"

#include "EditorFixture.h"
#include "ExportTestHelpers.h"
#include "processor/AmpProcessor.h"

#include <gtest/gtest.h>

#include <map>

using namespace kestruneamp;
using kestrune::testing::EditorFixture;

namespace
{
juce::File freshFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

juce::Image imageWithAlpha (int w, int h, juce::uint8 alpha)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colours::white.withAlpha (alpha));
    return image;
}

juce::Rectangle<int> recordedBox (const WebFaceplate& run, const juce::String& path)
{
    const auto box = run.sprites->getProperty (path);
    return { static_cast<int> (box["x"]), static_cast<int> (box["y"]), static_cast<int> (box["w"]),
             static_cast<int> (box["h"]) };
}

float plainValue (AmpProcessor& processor, const char* id)
{
    auto* parameter = processor.parameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}
} // namespace

TEST (WebFaceplate, theFaceShotHasTheStageSizeAtEveryWindowZoom)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    WebFaceplate run (editor, freshFolder ("face-shot"));
    const auto width = editor.minimumWidth() + 4;
    const auto height = editor.totalHeight();
    for (const float zoom : { 1.0f, 1.5f, 0.75f })
    {
        editor.setSize (juce::roundToInt (static_cast<float> (width) * zoom),
                        juce::roundToInt (static_cast<float> (height) * zoom));
        const auto one = WebFaceplate::shootFace (run, 1.0f);
        EXPECT_EQ (one.getWidth(), width) << zoom;
        EXPECT_EQ (one.getHeight(), height) << zoom;
        const auto two = WebFaceplate::shootFace (run, 2.0f);
        EXPECT_EQ (two.getWidth(), 2 * width) << zoom;
        EXPECT_EQ (two.getHeight(), 2 * height) << zoom;
        // The plate is drawn: the middle of the stage is opaque.
        EXPECT_EQ (one.getPixelAt (width / 2, height / 2).getAlpha(), 255) << zoom;
    }
}

TEST (WebFaceplate, aSpriteRecordsTheBoxOfItsPixelsAboveHalfAlphaWrittenOrNot)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    const auto folder = freshFolder ("sprites-run");
    folder.getChildFile ("sprites").createDirectory();
    WebFaceplate run (editor, folder);

    auto image = imageWithAlpha (20, 16, 128); // half transparent: never counts
    image.clear ({ 3, 4, 5, 6 }, juce::Colours::red.withAlpha (static_cast<juce::uint8> (129)));
    EXPECT_EQ (WebFaceplate::writeSprite (run, "box.png", image), "sprites/box.png");
    EXPECT_EQ (recordedBox (run, "sprites/box.png"), juce::Rectangle<int> (3, 4, 5, 6));
    EXPECT_TRUE (folder.getChildFile ("sprites/box.png").existsAsFile());

    WebFaceplate::writeSprite (run, "faint.png", imageWithAlpha (8, 8, 128));
    EXPECT_EQ (recordedBox (run, "sprites/faint.png"), juce::Rectangle<int>());
    EXPECT_TRUE (folder.getChildFile ("sprites/faint.png").existsAsFile());
    WebFaceplate::writeSprite (run, "empty.png", juce::Image());
    EXPECT_EQ (recordedBox (run, "sprites/empty.png"), juce::Rectangle<int>());
    EXPECT_FALSE (folder.getChildFile ("sprites/empty.png").exists()); // a PNG has no empty form

    // A later sprite of the same path replaces the box and keeps the first place.
    WebFaceplate::writeSprite (run, "box.png", imageWithAlpha (7, 9, 255));
    EXPECT_EQ (recordedBox (run, "sprites/box.png"), juce::Rectangle<int> (0, 0, 7, 9));
    EXPECT_EQ (run.sprites->getProperties().getName (0).toString(), "sprites/box.png");

    // No sprites folder (a file stands in its way): nothing written, the box recorded all the same.
    const auto blocked = freshFolder ("sprites-blocked");
    blocked.getChildFile ("sprites").replaceWithText ("in the way");
    WebFaceplate blockedRun (editor, blocked);
    WebFaceplate::writeSprite (blockedRun, "box.png", image);
    EXPECT_EQ (recordedBox (blockedRun, "sprites/box.png"), juce::Rectangle<int> (3, 4, 5, 6));
    EXPECT_EQ (blocked.getChildFile ("sprites").loadFileAsString(), "in the way");
}

TEST (WebFaceplate, picturesAreWrittenOnlyInsideTheExportFolder)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    const auto outer = freshFolder ("export-outer");
    const auto folder = outer.getChildFile ("inner");
    folder.createDirectory();
    WebFaceplate run (editor, folder);
    const auto image = imageWithAlpha (4, 4, 255);

    WebFaceplate::savePng (run, "cabin.png", image);
    WebFaceplate::savePng (run, "../escape.png", image);
    WebFaceplate::savePng (run, "/tmp/escape-absolute.png", image);
    WebFaceplate::writeSprite (run, "../../sprite-escape.png", image);

    EXPECT_TRUE (folder.getChildFile ("cabin.png").existsAsFile());
    EXPECT_FALSE (outer.getChildFile ("escape.png").exists());
    EXPECT_FALSE (juce::File ("/tmp/escape-absolute.png").exists());
    EXPECT_FALSE (outer.getChildFile ("sprite-escape.png").exists());
    const auto written = juce::PNGImageFormat::loadFrom (folder.getChildFile ("cabin.png"));
    EXPECT_EQ (written.getBounds(), image.getBounds());
}

TEST (WebFaceplate, freezeFixesTheStateAndRestorePutsBackEveryValueAndViewSetting)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& processor = fixture.processor;
    auto& amp = editor.faceplateView().ampPanel();
    auto& state = processor.parameters().state;

    fixture.set ("gate_on", 1.0f);
    fixture.set ("preamp_eq_hpf_on", 1.0f);
    std::vector<juce::String> bands;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID.startsWith ("preamp_eq_") && ranged->paramID != "preamp_eq_mode")
            {
                bands.push_back (ranged->paramID);
                fixture.set (ranged->paramID.toRawUTF8(), ranged->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
            }
    ASSERT_FALSE (bands.empty());
    state.removeProperty (amp.pictureId(), nullptr);
    juce::ValueTree channels ("AmpChannels");
    channels.setProperty ("dial", "kept", nullptr);
    state.appendChild (channels, nullptr);
    amp.eqRowOnTop = true;
    amp.showLoudness = false; // the readout comes back as it was, not simply on
    const auto before = kestrune::testing::parameterValues (processor);
    const auto picture = amp.picture();

    {
        WebFaceplate run (editor, freshFolder ("freeze-run"));
        run.freeze();

        struct Fixed
        {
            const char* id;
            float plain;
        };
        for (const auto& fixed : { Fixed { "gate_on", 0 }, Fixed { "preamp_on", 1 }, Fixed { "cab_on", 1 },
                                   Fixed { "tuner_mute", 0 }, Fixed { "preamp_gain", 5 }, Fixed { "reverb_mix", 30 },
                                   Fixed { "delay_bpm", 120 }, Fixed { "delay_repeats", 35 }, Fixed { "cab_ir", 29 },
                                   Fixed { "cab_hpf_hz", 80 }, Fixed { "cab_lpf_hz", 7000 }, Fixed { "out_trim", 0 } })
            EXPECT_NEAR (plainValue (processor, fixed.id), fixed.plain, 1.0e-3f * (1.0f + fixed.plain)) << fixed.id;
        for (const auto& id : bands)
        {
            auto* parameter = processor.parameter (id);
            const auto expected = id == "preamp_eq_hpf_on" || id == "preamp_eq_lpf_on" ? 0.0f : parameter->getDefaultValue();
            EXPECT_FLOAT_EQ (parameter->getValue(), expected) << id;
        }
        EXPECT_EQ (processor.parameter ("reverb_type")->getCurrentValueAsText(), "Plate");
        EXPECT_EQ (processor.parameter ("delay_div")->getCurrentValueAsText(), "1/4");
        EXPECT_EQ (processor.parameter ("preamp_eq_mode")->getCurrentValueAsText(), "Device Tone");
        EXPECT_FALSE (editor.isDemoStripShown());
        EXPECT_FALSE (amp.eqRowOnTop);
        EXPECT_EQ (amp.picture(), 0);
        EXPECT_TRUE (state.hasProperty (amp.pictureId()));

        // A choice text no value shows changes and remembers nothing.
        const auto remembered = run.savedValues.size();
        const auto division = processor.parameter ("delay_div")->getValue();
        run.setChoiceText ("delay_div", "1/5");
        run.setChoiceText ("no_such_parameter", "1/4");
        EXPECT_EQ (processor.parameter ("delay_div")->getValue(), division);
        EXPECT_EQ (run.savedValues.size(), remembered);

        // The posters rewrite the channel memory; the copy taken first goes back.
        state.getChildWithName ("AmpChannels").setProperty ("dial", "rewritten", nullptr);
        run.restore();
    }

    EXPECT_EQ (kestrune::testing::parameterValues (processor), before);
    EXPECT_EQ (processor.parameter ("gate_on")->getValue(), 1.0f);
    EXPECT_FALSE (state.hasProperty (amp.pictureId()));
    EXPECT_EQ (amp.picture(), picture);
    EXPECT_TRUE (amp.eqRowOnTop);
    EXPECT_FALSE (amp.showLoudness);
    EXPECT_EQ (state.getChildWithName ("AmpChannels")["dial"].toString(), "kept");
    int channelChildren = 0;
    for (const auto& child : state)
        channelChildren += child.hasType ("AmpChannels") ? 1 : 0;
    EXPECT_EQ (channelChildren, 1);
}
