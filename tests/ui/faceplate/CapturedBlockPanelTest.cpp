#include "AmpPanelFixture.h"
#include "ComponentImage.h"
#include "GoldenImage.h"
#include "MenuCatcher.h"
#include "SyntheticInput.h"

#include "processor/ChannelMemory.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestruneamp;
using kestrune::testing::AmpPanelFixture;
using kestrune::testing::menuLines;
using kestrune::testing::selectorControl;
using kestrune::testing::TestDevice;
using Lines = std::vector<std::string>;

namespace
{
const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));

TestDevice boostAndChannel (const char* folder, const char* id, const char* family = "")
{
    return { .folder = folder,
             .rigId = id,
             .controls = { selectorControl ("Boost", { "off", "on" }), selectorControl ("Channel", { "clean", "drive" }) },
             .family = family };
}

bool matchesGolden (juce::Component& c, const char* file)
{
    return kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (c),
                                                  juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (file));
}
} // namespace

TEST (CapturedBlockPanel, aBoostAndAChannelSelectorOfADeviceAloneDriveTheKeyAndTheLever)
{
    AmpPanelFixture f (std::vector<TestDevice> { boostAndChannel ("Solo", "solo") });
    auto& panel = *f.panel;
    EXPECT_EQ (panel.boostSelectorIndex(), 0);
    EXPECT_EQ (panel.leverSelectorIndex(), 1);
    EXPECT_FALSE (panel.isBoostAvailable()); // the bass chain hides the key
    EXPECT_EQ (panel.boostKeyView().getTooltip(), "BOOST:   OFF   " + dot + "   ON");
    ASSERT_NE (panel.lever(), nullptr);
    EXPECT_EQ (panel.lever()->names, juce::StringArray ("clean", "drive"));

    panel.lever()->onChange (1);
    EXPECT_EQ (f.value ("preamp_sel2"), 1.0f);
    EXPECT_EQ (panel.lever()->selected, 1);
    panel.boostKeyView().onClick();
    EXPECT_EQ (f.value ("preamp_sel1"), 1.0f);
    EXPECT_TRUE (panel.boostKeyView().latched);
}

TEST (CapturedBlockPanel, inAFamilyTheLeverShowsTheChannelsAndTheSelectorBecomesASwitch)
{
    AmpPanelFixture f ({ boostAndChannel ("Duo Clean", "duo-a", "Duo"), boostAndChannel ("Duo Drive", "duo-b", "Duo"), { .folder = "Plain", .rigId = "plain" } });
    auto& panel = *f.panel;
    EXPECT_EQ (panel.leverSelectorIndex(), -1);
    ASSERT_NE (panel.lever(), nullptr);
    EXPECT_EQ (panel.lever()->places, 2);
    EXPECT_EQ (panel.lever()->selected, 0);
    ASSERT_NE (panel.selectorSlots()[1].toggle, nullptr);
    EXPECT_EQ (panel.selectorSlots()[1].toggle->labels, juce::StringArray ("CLEAN", "DRIVE"));
    EXPECT_TRUE (panel.lever()->getTooltip().startsWith ("CHANNEL: "));

    // The lever switches the channel through the channel memory.
    panel.lever()->onChange (1);
    EXPECT_EQ (currentDeviceIndex (*f.processor), f.index ("duo-b"));
    EXPECT_EQ (panel.lever()->selected, 1);

    // A device alone without selectors removes the lever.
    f.play ("plain");
    EXPECT_EQ (panel.lever(), nullptr);
}

TEST (CapturedBlockPanel, fiveAndThreeChoicesGiveTheLeverToTheSecondSelector)
{
    AmpPanelFixture f (std::vector<TestDevice> { { .folder = "Many",
                                                   .rigId = "many",
                                                   .controls = { selectorControl ("Voice", { "a", "b", "c", "d", "e" }),
                                                                 selectorControl ("Mode", { "x", "y", "z" }) } } });
    auto& panel = *f.panel;
    EXPECT_EQ (panel.boostSelectorIndex(), -1);
    EXPECT_EQ (panel.leverSelectorIndex(), 1);
    ASSERT_NE (panel.selectorSlots()[0].toggle, nullptr);
    EXPECT_EQ (panel.lever()->places, 3);
}

TEST (CapturedBlockPanel, theBoostKeyShowsTheOutputBoostAndItsMenuSetsIt)
{
    AmpPanelFixture f (kestrune::testing::oneDevice());
    kestrune::testing::MenuCatcher menus;
    kestrune::testing::setPlain (*f.processor, "out_boost", 6.0f);
    EXPECT_EQ (f.panel->boostKeyView().choiceText, "+6");
    f.panel->showBoostMenu();
    ASSERT_EQ (menus.shown.size(), 1u);
    const Lines expected { "ON #1000 ticked", "---", "[BOOST OUTPUT]", "-3 dB #1", "0 dB #2", "+3 dB #3", "+6 dB #4 ticked",
                           "+9 dB #5" };
    auto lines = menuLines (menus.last().menu);
    if (! lines.empty() && lines.front().rfind ("ON", 0) == 0)
        lines.front() = expected.front();
    EXPECT_EQ (lines, expected);
    menus.last().choose (1);
    EXPECT_EQ (f.value ("out_boost"), -3.0f);
    EXPECT_EQ (f.panel->boostKeyView().choiceText, "-3");
}

TEST (CapturedBlockPanel, theDeviceMenuTicksTheCurrentFamilyAndOpensItsRememberedChannel)
{
    AmpPanelFixture f ({ { .folder = "A", .rigId = "a" }, { .folder = "Duo X", .rigId = "x", .family = "Duo" }, { .folder = "Duo Y", .rigId = "y", .family = "Duo" } });
    kestrune::testing::MenuCatcher menus;
    f.play ("y");
    ASSERT_TRUE (selectDeviceChannel (*f.processor, f.index ("a")));
    f.panel->refreshDevice();

    f.panel->showDeviceMenu();
    ASSERT_EQ (menus.shown.size(), 1u);
    auto lines = menuLines (menus.last().menu);
    lines.erase (lines.begin(), lines.begin() + 2); // the block's ON item and its separator
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_NE (lines[0].find ("ticked"), std::string::npos);
    EXPECT_EQ (lines[1].find ("ticked"), std::string::npos);
    menus.last().choose (2); // the family: its channel left last
    EXPECT_EQ (currentDeviceIndex (*f.processor), f.index ("y"));
    EXPECT_EQ (f.panel->deviceSelectorView().items.size(), 1u);
    EXPECT_EQ (f.panel->lever()->selected, 1);
}

TEST (CapturedBlockPanel, thePictureMenuFollowsTheModeAndThePhoto)
{
    AmpPanelFixture f (kestrune::testing::oneDevice());
    kestrune::testing::MenuCatcher menus;
    auto& panel = *f.panel;
    EXPECT_EQ (panel.picture(), 7);

    const auto menuAt = [&] (int mode) {
        panel.setPicture (mode);
        panel.showVizMenu ({ 10, 10 });
        auto lines = menuLines (menus.last().menu);
        lines.erase (lines.begin(), lines.begin() + 2); // the block's ON item and its separator
        return lines;
    };
    EXPECT_EQ (menuAt (7), (Lines { "WHOLE SCREEN #9", "---", "[PICTURE]", "EQ #8 ticked", "SHAPE #1", "ENVELOPE #2",
                                    "TRANSFER #3", "TONE #4", "WAVE #5", "DEVICE #6", "PHOTO #7 disabled", "---", "RESET #11" }));
    EXPECT_EQ (menuAt (5), (Lines { "WHOLE SCREEN #9", "---", "[PICTURE]", "EQ #8", "SHAPE #1", "ENVELOPE #2", "TRANSFER #3",
                                    "TONE #4", "WAVE #5", "DEVICE #6 ticked", "PHOTO #7 disabled" }));

    menus.last().choose (2);
    EXPECT_EQ (panel.picture(), 1);
    EXPECT_EQ (static_cast<int> (f.processor->parameters().state.getProperty ("preamp_viz")), 1);

    panel.setSize (1130, 400); // a DEVICE view of 212 px and more takes its full layout
    const auto tall = menuAt (6);
    EXPECT_EQ (std::count (tall.begin(), tall.end(), "DEVICE #6 ticked"), 1);
    EXPECT_EQ (std::find (tall.begin(), tall.end(), "PHOTO #7"), tall.end());
    EXPECT_EQ (std::find (tall.begin(), tall.end(), "PHOTO #7 disabled"), tall.end());
}

TEST (CapturedBlockPanel, aPhotoOfThePackIsShownAndAMissingOrEscapingOneFallsBackToDevice)
{
    AmpPanelFixture f ({ { .folder = "Pictured", .rigId = "pictured", .picture = "photo.png" },
                         { .folder = "Escaping", .rigId = "escaping", .picture = "../photo.png" } });
    auto& panel = *f.panel;
    juce::Image photo (juce::Image::RGB, 40, 30, true);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (photo, png);
    const auto folder = device::DeviceLibrary::userFolder (f.product.name);
    folder.getChildFile ("Pictured/photo.png").replaceWithData (png.getData(), png.getDataSize());
    folder.getChildFile ("photo.png").replaceWithData (png.getData(), png.getDataSize());

    panel.refreshDevice();
    ASSERT_TRUE (panel.photo().isValid());
    EXPECT_EQ (panel.photo().getWidth(), 40);
    panel.setSize (1130, 260); // DEVICE shows the photo beside its plate
    panel.setPicture (5);
    kestrune::testing::click (panel, panel.pictureBounds().getCentre().toFloat());
    EXPECT_EQ (panel.picture(), 7);
    panel.setSize (700, 260); // too narrow for both
    panel.setPicture (5);
    kestrune::testing::click (panel, panel.pictureBounds().getCentre().toFloat());
    EXPECT_EQ (panel.picture(), 6);

    f.play ("escaping");
    EXPECT_FALSE (panel.photo().isValid());
    EXPECT_EQ (panel.picture(), 5);
}

TEST (CapturedBlockPanel, setPictureClampsAndStoresTheModeWithoutAnUndoStep)
{
    AmpPanelFixture f ({});
    auto& panel = *f.panel;
    auto& history = f.processor->workspace().activeHistory();
    const auto steps = history.undoSteps.size();
    EXPECT_EQ (panel.pictureId().toString(), "preamp_viz");
    for (const auto& [given, kept] : { std::pair { -4, 0 }, { 12, 7 }, { 4, 4 } })
    {
        panel.setPicture (given);
        EXPECT_EQ (panel.picture(), kept);
        EXPECT_EQ (static_cast<int> (f.processor->parameters().state.getProperty ("preamp_viz")), kept);
    }
    for (int tick = 0; tick < 20; ++tick)
        f.processor->workspace().tick();
    EXPECT_EQ (history.undoSteps.size(), steps);
    EXPECT_TRUE (panel.halfTagView().isVisible());
    EXPECT_EQ (panel.pageTagView().text, "WAVE");
}

TEST (CapturedBlockPanel, aClickOnThePictureStepsItAndSkipsPhotoWithoutOne)
{
    AmpPanelFixture f (kestrune::testing::oneDevice());
    auto& panel = *f.panel;
    panel.setPicture (5);
    const auto inside = panel.pictureBounds().getCentre().toFloat();
    kestrune::testing::click (panel, inside);
    EXPECT_EQ (panel.picture(), 7);
    kestrune::testing::click (panel, inside);
    EXPECT_EQ (panel.picture(), 0);
}

TEST (CapturedBlockPanel, aTallBodyGivesTheLeftColumnItsFullWidth)
{
    AmpPanelFixture f (kestrune::testing::oneDevice());
    auto& panel = *f.panel;
    panel.setSize (1130, 400);
    EXPECT_EQ (panel.leftColumnWidth(), 266);
    panel.setSize (1130, 160);
    EXPECT_LT (panel.leftColumnWidth(), 266);
    EXPECT_GE (panel.leftColumnWidth(), panel.smoothTagView().getWidth() + 66);
    panel.setSize (40, 200); // the whole body goes to the left column
    EXPECT_LE (panel.leftColumnWidth(), 40);
    EXPECT_EQ (panel.pictureBounds().getWidth(), 0);
    EXPECT_GE (panel.gainKnobView().getWidth(), 0);
}

TEST (CapturedBlockPanel, theSmoothTagWritesItsStateAndTellsTheDialToSnap)
{
    AmpPanelFixture f (kestrune::testing::oneDevice());
    auto& tag = f.panel->smoothTagView();
    kestrune::testing::setPlain (*f.processor, "preamp_smooth", 1.0f);
    EXPECT_TRUE (tag.on);
    EXPECT_FALSE (f.panel->gainKnobView().snapToSteps);
    kestrune::testing::click (tag, { 5.0f, 5.0f });
    EXPECT_EQ (f.value ("preamp_smooth"), 0.0f);
    EXPECT_TRUE (f.panel->gainKnobView().snapToSteps);
    EXPECT_TRUE (tag.getTooltip().startsWith ("STEP:"));
}

TEST (CapturedBlockPanel, theTheaterShowsTonePictureFromEqAtTheFinestOrderAndClosesOnce)
{
    AmpPanelFixture f (kestrune::testing::oneDevice());
    auto& panel = *f.panel;
    auto& wanted = f.processor->renderChain().published().spectrumOrderWanted;
    panel.setPicture (7);
    panel.openTheater();
    ASSERT_TRUE (panel.isTheaterOpen());
    auto* theater = panel.theaterView();
    EXPECT_EQ (theater->scope.mode, 3);
    EXPECT_NE (theater->tap, nullptr);
    EXPECT_EQ (wanted.load(), 14);
    panel.openTheater();
    EXPECT_EQ (panel.theaterView(), theater);
    for (int m = 0; m < 7; ++m)
        EXPECT_FALSE (panel.scope (m).isVisible());

    EXPECT_FALSE (theater->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (panel.isTheaterOpen());
    panel.closeTheater();
    EXPECT_FALSE (panel.isTheaterOpen());
    EXPECT_EQ (wanted.load(), 11);
    panel.closeTheater();

    panel.setPicture (4);
    panel.openTheater();
    panel.halfTagView().half = false;
    EXPECT_TRUE (panel.theaterView()->scope.half);
    EXPECT_EQ (panel.theaterView()->tap, nullptr);
}

TEST (CapturedBlockPanel, nativeBandsAreLabelledAndPlacedWhereTheyMoveMost)
{
    const std::pair<double, const char*> labels[] = { { 1240.0, "1.2 kHz" }, { 8.5, "8.5 Hz" }, { 120.0, "120 Hz" } };
    for (const auto& [hz, text] : labels)
        EXPECT_EQ (nativeBandFrequencyText (hz), text);

    wendmark::rigplayer::Section section;
    section.grid = { 50.0, 5000.0, 5 };
    section.positions.resize (3);
    section.positions.front().db = { 0, 1, 0, 0, 0 };
    section.positions.back().db = { 0, -1, 6, 0, 2 };
    EXPECT_NEAR (nativeBandFrequency (section), 500.0, 1e-9);
    section.positions.back().db.pop_back();
    EXPECT_EQ (nativeBandFrequency (section), 0.0);
    section.sections.resize (2);
    section.sections[0] = { .hz = 300.0, .range_db = { -3.0, 3.0 } };
    section.sections[1] = { .hz = 900.0, .range_db = { -6.0, 6.0 } };
    EXPECT_EQ (nativeBandFrequency (section), 900.0);
}

TEST (CapturedBlockPanel, goldenImagesOfTheDeviceScopePictures)
{
    AmpPanelFixture f ({ boostAndChannel ("Duo Clean", "duo-a", "Duo"), boostAndChannel ("Duo Drive", "duo-b", "Duo") });
    auto& panel = *f.panel;
    for (const auto& [mode, file] : { std::pair { 0, "amp-panel-shape.png" }, { 5, "amp-panel-device.png" }, { 7, "amp-panel-eq.png" } })
    {
        panel.setPicture (mode);
        EXPECT_TRUE (matchesGolden (panel, file)) << file;
    }
}

TEST (CapturedBlockPanel, theDeviceToneGivesOneBandPerSweptSectionAndItsSwitchesOnTheBassChain)
{
    nlohmann::json tone = nlohmann::json::array();
    for (int k = 0; k < 8; ++k)
    {
        if (k == 1)
            tone.push_back ({ { "name", "Bright" },
                              { "reference", "off" },
                              { "positions",
                                { { { "value", "off" }, { "sections", nlohmann::json::array() } },
                                  { { "value", "on" },
                                    { "sections", { { { "type", "high_shelf" }, { "hz", 4000 }, { "q", 0.7 }, { "gain_db", 4 } } } } } } } });
        else
            tone.push_back ({ { "name", "S" + std::to_string (k) },
                              { "sweep", 10 },
                              { "reference", "5" },
                              { "default", "5" },
                              { "sections", { { { "type", "bell" }, { "hz", 100 * (k + 1) }, { "q", 0.7 }, { "range_db", { -3 * k, 12 } } } } } });
    }
    AmpPanelFixture f (std::vector<TestDevice> { { .folder = "Toned", .rigId = "toned", .tone = tone } });
    auto& panel = *f.panel;

    const auto bands = panel.nativeBands();
    ASSERT_EQ (bands.size(), 5u); // sections 0, 2, 3, 4, 5: the first six, the switch skipped
    const char* ids[] = { "preamp_meas1", "preamp_meas3", "preamp_meas4", "preamp_meas5", "preamp_meas6" };
    for (size_t i = 0; i < bands.size(); ++i)
    {
        EXPECT_EQ (bands[i].paramId, ids[i]);
        EXPECT_EQ (bands[i].colour, nativeBandColours[i]);
        EXPECT_FALSE (bands[i].isGain);
    }
    EXPECT_EQ (bands[0].name, "S0");
    EXPECT_EQ (bands[1].markerHz, 300.0);

    ASSERT_NE (panel.toneSwitch (0), nullptr);
    EXPECT_EQ (panel.toneSwitch (0)->labels, juce::StringArray ("OFF", "ON"));
    EXPECT_EQ (panel.toneSwitch (0)->getTooltip(), "BRIGHT:   OFF  flat   " + dot + "   ON  more highs");
    panel.toneSwitch (0)->onChange (1);
    EXPECT_EQ (f.value ("preamp_meas2"), 1.0f);

    // The bass chain keeps the device's own bands whatever the EQ mode says.
    kestrune::testing::setPlain (*f.processor, "preamp_eq_mode", 1.0f);
    EXPECT_EQ (panel.eqModeNow(), 0);
    EXPECT_EQ (panel.eqSection().bands.size(), 5u);
    EXPECT_FALSE (panel.hasEqModeChoice());
}

// The badge speaks of the capture that plays: nothing before it plays, then that it carries no tag.
TEST (CapturedBlockPanel, theLoudnessBadgeShortensToRawOnlyWhenNothingElseFitsAndThenExplainsItself)
{
    AmpPanelFixture f (std::vector<TestDevice> { { .folder = "A", .rigId = "a", .model = "Blue Box" } });
    auto& panel = *f.panel;
    ASSERT_EQ (panel.loadedDeviceName(), "Blue Box");
    EXPECT_EQ (panel.loudnessText(), "");
    ASSERT_TRUE (f.playUntilLive());
    EXPECT_EQ (panel.loudnessText(), "no loudness tag - plays raw");
    kestrune::testing::paintComponent (panel);
    EXPECT_EQ (panel.getTooltip(), "");

    panel.setSize (300, 260);
    EXPECT_EQ (panel.loudnessText(), "RAW");
    kestrune::testing::paintComponent (panel);
    const auto slot = panel.deviceSelectorView().getBounds();
    bool explained = false;
    for (int x = slot.getRight(); x < panel.getWidth() && ! explained; ++x)
    {
        kestrune::testing::hover (panel, { static_cast<float> (x), 11.0f });
        explained = panel.getTooltip() == "No loudness tag: plays raw";
    }
    EXPECT_TRUE (explained);

    panel.showLoudness = false;
    EXPECT_EQ (panel.loudnessText(), "");
}
