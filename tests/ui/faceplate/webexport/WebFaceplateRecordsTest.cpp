#include "faceplate/webexport/WebFaceplate.h"

#include "EditorFixture.h"
#include "ExportTestHelpers.h"
#include "faceplate/Knob.h"
#include "processor/AmpProcessor.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::EditorFixture;
using kestrune::testing::memberNames;

namespace
{
// In the test process's own temporary home: the system's temporary folder is shared by the tests
// running in parallel, which would empty each other's folders.
juce::File recordsFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("records-run");
    folder.deleteRecursively();
    folder.getChildFile ("sprites").createDirectory();
    return folder;
}

juce::Rectangle<float> rectOf (const juce::var& v)
{
    return { static_cast<float> (v["x"]), static_cast<float> (v["y"]), static_cast<float> (v["w"]),
             static_cast<float> (v["h"]) };
}

bool isLive (const WebFaceplate& run, const juce::Component& c)
{
    return std::find (run.liveList.begin(), run.liveList.end(), &c) != run.liveList.end();
}

struct RecordsFixture : ::testing::Test
{
    EditorFixture fixture;
    AmpEditor& editor = fixture.open();
    WebFaceplate run { editor, recordsFolder() };
};
} // namespace

TEST (WebFaceplateGeometry, areasAreWidenedAndSnappedOutwardToHalfUnits)
{
    struct Case
    {
        juce::Rectangle<float> box;
        float dx, dy;
        juce::Rectangle<float> snapped;
    };
    for (const auto& c : {
             Case { { 3.3f, 2.0f, 20.0f, 16.0f }, 1.0f, 1.0f, { 2.0f, 1.0f, 22.5f, 18.0f } },    // a lever key
             Case { { 100.0f, 5.0f, 40.0f, 20.0f }, 6.0f, 0.0f, { 94.0f, 5.0f, 52.0f, 20.0f } }, // a selector
             Case { { 0.2f, 0.3f, 0.1f, 0.1f }, 0.0f, 0.0f, { 0.0f, 0.0f, 0.5f, 0.5f } },
             Case { { 10.0f, 10.0f, -4.0f, 3.0f }, 1.0f, 0.0f, { 9.0f, 10.0f, 0.0f, 3.0f } }, // a negative size clamps
         })
        EXPECT_EQ (WebFaceplate::snapOutward (WebFaceplate::widened (c.box, c.dx, c.dy)), c.snapped) << c.box.toString();
}

TEST_F (RecordsFixture, aKnobRecordCarriesItsDialRangeTextsAndPictureInOrder)
{
    auto& gain = editor.faceplateView().ampPanel().gainKnobView();
    const auto record = run.knobPlace (gain, "preamp_gain", "gain");
    EXPECT_EQ (memberNames (record), (std::vector<juce::String> { "x", "y", "w", "h", "param", "knob", "label", "labelPx",
                                                                  "accent", "notches", "startAngle", "endAngle", "heat",
                                                                  "min", "max", "units", "value", "default", "texts",
                                                                  "text", "live" }));
    const auto box = run.rootRect (gain);
    EXPECT_EQ (rectOf (record), box);
    EXPECT_EQ (rectOf (record["live"]["at"]), box);
    EXPECT_EQ (record["live"]["opens"].toString(), "sprites/open-gain.png");
    EXPECT_TRUE (run.folder.getChildFile ("sprites/open-gain.png").existsAsFile());
    EXPECT_EQ (record["texts"].size(), 11);
    EXPECT_EQ (record["texts"][0].toString(), gain.textForValue (gain.getMinimum()));
    EXPECT_EQ (record["texts"][10].toString(), gain.textForValue (gain.getMaximum()));
    const auto label = std::min (box.getHeight(), static_cast<float> (gain.nameStrip));
    EXPECT_FLOAT_EQ (static_cast<float> (record["knob"]["d"]), std::min (box.getWidth(), box.getHeight() - label));
    EXPECT_TRUE (isLive (run, gain));

    // A label row at least as tall as the knob leaves no dial; an absent parameter no value.
    Knob tall ("TALL", juce::Colours::red, 0);
    tall.nameStrip = 50;
    editor.addAndMakeVisible (tall);
    tall.setBounds (10, 20, 40, 30);
    const auto flat = run.knobPlace (tall, "no_such_parameter", "tall");
    EXPECT_EQ (static_cast<double> (flat["knob"]["d"]), 0.0);
    EXPECT_EQ (static_cast<double> (flat["knob"]["cy"]), 50.0);
    EXPECT_EQ (static_cast<int> (flat["knob"]["labelRow"]), 50);
    EXPECT_FALSE (flat.hasProperty ("value"));
    EXPECT_FALSE (flat.hasProperty ("default"));
    EXPECT_EQ (flat["accent"].toString(), "#ff0000ff");
    editor.removeChildComponent (&tall);
}

TEST_F (RecordsFixture, aNarrowColumnKeepsItsFormulaeAndGoesLive)
{
    auto& column = editor.inColumnView();
    const auto record = run.columnPlace (column, "in-column");
    EXPECT_EQ (memberNames (record), (std::vector<juce::String> { "x", "y", "w", "h", "param", "name", "fader", "grip", "meter",
                                                                  "live" }));
    EXPECT_EQ (record["param"].toString(), "in_trim");
    EXPECT_EQ (static_cast<double> (record["meter"]["x"]), static_cast<double> (run.rootRect (column).getX()) + 12.0);

    auto& out = editor.outColumnView();
    out.setSize (3, out.getHeight());
    const auto narrow = run.columnPlace (out, "out-column");
    EXPECT_EQ (narrow["name"].toString(), "OUT");
    EXPECT_EQ (static_cast<double> (narrow["fader"]["w"]), 0.0);
    EXPECT_EQ (static_cast<double> (narrow["grip"]["w"]), -1.5);
    EXPECT_EQ (static_cast<double> (narrow["meter"]["w"]), 0.0);
    EXPECT_EQ (run.liveList.size(), 2u);
}

TEST_F (RecordsFixture, posterPatchesSkipHiddenPartsAndTakeTheWholeComponentForAnEmptyArea)
{
    auto& amp = editor.faceplateView().ampPanel();
    auto& tag = amp.smoothTagView();
    ASSERT_TRUE (tag.isVisible() && tag.getWidth() > 0 && tag.getHeight() > 0);
    run.notePatch ("smooth", tag);
    run.notePatch ("part", tag, { 1.0f, 2.0f, 0.0f, 5.0f });
    ASSERT_EQ (run.posterPatches.size(), 2);
    EXPECT_EQ (rectOf (run.posterPatches[0]), run.rootRect (tag));
    EXPECT_EQ (rectOf (run.posterPatches[1]), run.rootRect (tag));
    EXPECT_EQ (run.posterPatches[0]["name"].toString(), "smooth");

    amp.setVisible (false);
    run.notePatch ("hidden", tag);
    amp.setVisible (true);
    EXPECT_EQ (run.posterPatches.size(), 2);
}

TEST_F (RecordsFixture, switchAndStateRecordsPictureEachStateAndPutTheValueBack)
{
    auto& cabinet = editor.faceplateView().cabinetBlock();
    auto& hpf = cabinet.filterSwitch (0);
    auto* on = fixture.processor.parameter ("cab_hpf_on");
    on->setValueNotifyingHost (0.5f);
    const auto record = run.switchPlace (hpf, "cab_hpf_on", "orange");
    EXPECT_EQ (memberNames (record["live"]), (std::vector<juce::String> { "at", "states", "opens" }));
    EXPECT_EQ (record["live"]["opens"].toString(), "sprites/switch-off-orange.png"); // 0.5 is off
    EXPECT_EQ (record["live"]["states"]["on"].toString(), "sprites/switch-on-orange.png");
    EXPECT_EQ (on->getValue(), 0.5f);

    const auto absent = run.switchPlace (hpf, "no_such_switch", "none");
    EXPECT_TRUE (memberNames (absent["live"]["states"]).empty());
    EXPECT_TRUE (absent["live"]["opens"].isVoid());

    juce::StringArray texts;
    EXPECT_TRUE (run.statesPlace (cabinet, cabinet.selector(), "no_such_choice", "ir", { 1, 2 }, texts).isVoid());
    const auto empty = run.statesPlace (cabinet, cabinet.selector(), "cab_ir", "ir", {}, texts);
    EXPECT_EQ (rectOf (empty["live"]["at"]), run.rootRect (cabinet));
    EXPECT_TRUE (empty["live"]["opens"].isVoid());
    EXPECT_TRUE (texts.isEmpty());

    auto* ir = fixture.processor.parameter ("cab_ir");
    ir->setValueNotifyingHost (ir->convertTo0to1 (22.0f));
    const auto before = ir->getValue();
    const auto states = run.statesPlace (cabinet, cabinet.selector(), "cab_ir", "ir", { 21, 22, 23 }, texts);
    EXPECT_EQ (ir->getValue(), before);
    ASSERT_EQ (texts.size(), 3);
    EXPECT_EQ (texts[1], ir->getText (before, 64));
    EXPECT_EQ (memberNames (states["live"]), (std::vector<juce::String> { "at", "opens", "states" }));
    EXPECT_EQ (states["live"]["opens"].toString(), "sprites/ir-" + WebFaceplate::slug (texts[1]) + ".png");
    // The area holds the selector widened by 6 on both sides, in editor units.
    const auto at = rectOf (states["live"]["at"]);
    EXPECT_TRUE (at.contains (WebFaceplate::widened (run.rootRect (cabinet.selector()), 6.0f, 0.0f)));
    const auto box = run.sprites->getProperty ("sprites/ir-" + WebFaceplate::slug (texts[0]) + ".png");
    EXPECT_GT (static_cast<int> (box["w"]), 0);
    EXPECT_TRUE (isLive (run, cabinet.selector()));
    EXPECT_TRUE (isLive (run, hpf));
}

TEST (WebFaceplateLook, theLookHoldsThePaletteRampAndStrokeAlphas)
{
    const auto look = WebFaceplate::look();
    EXPECT_EQ (memberNames (look), (std::vector<juce::String> { "theme", "fonts", "knob", "eqCurve", "column", "shape", "tuner" }));
    const auto theme = memberNames (look["theme"]);
    ASSERT_EQ (theme.size(), 17u);
    EXPECT_EQ (theme[15], "eqNode");
    EXPECT_EQ (theme[16], "offAlpha");
    EXPECT_EQ (look["theme"]["eqNode"].size(), 5);
    EXPECT_EQ (look["theme"]["hair"].toString(), "#9778ff1f");
    const auto ramp = look["knob"]["heatRamp"];
    ASSERT_EQ (ramp.size(), 9);
    EXPECT_EQ (ramp[0].toString(), "#4d7cf0ff");
    EXPECT_EQ (ramp[8].toString(), "#ff3b30ff");
    const auto curve = look["eqCurve"]["curve"];
    EXPECT_EQ (curve[0]["colour"].toString(), "#ff8a3d1f");
    EXPECT_EQ (curve[1]["colour"].toString(), "#ff8a3d38");
    EXPECT_EQ (curve[2]["colour"].toString(), "#ff8a3dff"); // alpha 1 is ff, not fe
    EXPECT_TRUE (look["column"]["ticksPerSecond"].isInt());
    EXPECT_EQ (static_cast<double> (look["column"]["floorDb"]), -80.0);
    EXPECT_EQ (static_cast<double> (look["column"]["releaseDbPerTick"]), static_cast<double> (1.4f));
    EXPECT_EQ (static_cast<double> (look["knob"]["startAngle"]), static_cast<double> (3.9269909f));
    EXPECT_TRUE (look["fonts"]["face"].toString().isNotEmpty());
}
