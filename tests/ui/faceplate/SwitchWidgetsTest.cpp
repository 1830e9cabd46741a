#include "faceplate/ChannelLever.h"
#include "faceplate/SwitchWidgets.h"
#include "faceplate/ToggleSwitch.h"

#include "ComponentImage.h"
#include "GestureRecorder.h"
#include "GoldenImage.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::click;
using kestrune::testing::GestureRecorder;
using kestrune::testing::ParameterHost;

TEST (VSwitch, aPressSelectsTheZoneUnderItOnce)
{
    VSwitch v;
    v.labels = { "A", "B", "C" };
    v.horizontal = true;
    v.setSize (90, 30);
    std::vector<int> changes;
    v.onChange = [&] (int i) { changes.push_back (i); };
    click (v, { 60.0f, 10.0f });
    click (v, { 75.0f, 10.0f });
    kestrune::testing::rightClick (v, { 2.0f, 10.0f });
    EXPECT_EQ (changes, (std::vector<int> { 2, 0 }));
}

TEST (LatchKey, pressesOnTheChoiceSegmentChooseAndElsewhereClick)
{
    LatchKey key ("Boost");
    key.setSize (150, 24);
    auto clicks = 0, choices = 0, popups = 0;
    key.onClick = [&] { ++clicks; };
    key.onChoice = [&] { ++choices; };
    key.onPopup = [&] { ++popups; };
    click (key, { 140.0f, 12.0f });
    key.choiceText = "+6";
    key.choiceWidth = 20.0f;
    EXPECT_EQ (key.segmentWidth(), 49);
    click (key, { 140.0f, 12.0f });
    click (key, { 100.0f, 12.0f });
    kestrune::testing::rightClick (key, { 140.0f, 12.0f });
    EXPECT_EQ (clicks, 2);
    EXPECT_EQ (choices, 1);
    EXPECT_EQ (popups, 1);
}

TEST (ZoneSwitch, anAttachedSwitchFollowsItsParameterAndWritesOneGesture)
{
    ParameterHost host;
    auto& on = host.addSwitch ("cab_on", false);
    ZoneSwitch zone;
    std::vector<bool> toggles;
    zone.onToggle = [&] (bool b) { toggles.push_back (b); };
    zone.attach (on);
    EXPECT_FALSE (zone.on);

    on.setValueNotifyingHost (1.0f); // the host switches it on
    EXPECT_TRUE (zone.on);
    EXPECT_EQ (toggles, (std::vector<bool> { true }));

    GestureRecorder recorder (host);
    click (zone, { 5.0f, 5.0f });
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin cab_on", "cab_on=0.00", "end cab_on" }));
    EXPECT_FALSE (zone.on);
}

TEST (ZoneSwitch, withoutAParameterItTogglesLocallyOnPlainClicks)
{
    ZoneSwitch zone;
    std::vector<bool> toggles;
    zone.onToggle = [&] (bool b) { toggles.push_back (b); };
    click (zone, { 5.0f, 5.0f });
    kestrune::testing::rightClick (zone, { 5.0f, 5.0f });
    click (zone, { 5.0f, 5.0f });
    EXPECT_EQ (toggles, (std::vector<bool> { true, false }));
}

TEST (SwitchWidgets, switchesKeysAndLeversMatchTheirGoldenImage)
{
    juce::Component panel;
    panel.setSize (300, 200);
    ToggleSwitch standard, left, compact;
    standard.caption = "Bright";
    standard.labels = { "Off", "On" };
    standard.index = 1;
    left.caption = "Mode";
    left.captionLeft = true;
    left.labels = { "A", "B", "C" };
    left.index = 1;
    compact.caption = "Deep Cut";
    compact.compact = true;
    compact.labels = { "0", "1" };
    VSwitch vertical, horizontal;
    vertical.labels = horizontal.labels = { "I", "II", "III" };
    vertical.index = 2;
    horizontal.horizontal = true;
    LatchKey key ("Boost");
    key.choiceText = "+6";
    key.choiceWidth = 20.0f;
    key.latched = true;
    ZoneSwitch zone;
    zone.on = true;
    ChannelLever lever (3);
    const juce::Rectangle<int> places[] { { 0, 0, 120, 30 }, { 0, 35, 120, 20 }, { 0, 60, 140, 24 }, { 150, 0, 60, 90 }, { 0, 90, 140, 30 }, { 0, 125, 140, 24 }, { 0, 155, 40, 18 }, { 150, 100, 150, 90 } };
    juce::Component* widgets[] { &standard, &left, &compact, &vertical, &horizontal, &key, &zone, &lever };
    for (size_t i = 0; i < std::size (widgets); ++i)
    {
        panel.addAndMakeVisible (widgets[i]);
        widgets[i]->setBounds (places[i]);
    }
    lever.select ({ "Clean", "Overdrive channel", "Lead" }, 1);
    const auto image = kestrune::testing::paintComponent (panel);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("switch-widgets.png")));
}
