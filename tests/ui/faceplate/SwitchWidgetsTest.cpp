#include "faceplate/SwitchWidgets.h"

#include "GestureRecorder.h"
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
