#include "FaceplateTestProcessor.h"
#include "MenuCatcher.h"
#include "faceplate/BlockMenus.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using kestrune::testing::chainProduct;
using kestrune::testing::setPlain;
using kestruneamp::bass::menuFor;

namespace
{
// The menu's lines without item IDs: "ON ticked", "---", "TIME (FREE) >".
std::vector<std::string> lines (const juce::PopupMenu& menu)
{
    std::vector<std::string> out;
    for (auto line : kestrune::testing::menuLines (menu))
        out.push_back (std::regex_replace (line, std::regex (" #[0-9]+"), ""));
    return out;
}

const juce::PopupMenu& subMenu (const juce::PopupMenu& menu, const juce::String& title)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == title && it.getItem().subMenu != nullptr)
            return *it.getItem().subMenu;
    ADD_FAILURE() << "no sub-menu " << title;
    static const juce::PopupMenu none;
    return none;
}

struct Menus
{
    kestruneamp::AmpProcessor processor { chainProduct (1) };
    juce::AudioProcessorValueTreeState& state = processor.parameters();
};
} // namespace

TEST (BlockMenus, octaveAndChorusHoldTheirSwitchAndResetOnly)
{
    Menus f;
    setPlain (f.processor, "octave_on", 1.0f);
    EXPECT_EQ (lines (menuFor (f.state, "OCTAVE").menu), (std::vector<std::string> { "ON ticked", "---", "RESET" }));
    setPlain (f.processor, "chorus_on", 0.0f);
    EXPECT_EQ (lines (menuFor (f.state, "CHORUS").menu), (std::vector<std::string> { "ON", "---", "RESET" }));
}

TEST (BlockMenus, blocksWithMenusOfTheirOwnGetAnEmptyOne)
{
    Menus f;
    for (const char* label : { "GATE", "TUNER", "LIMIT", "IN", "OUT", "DRIVE", "NOWHERE" })
    {
        const auto m = menuFor (f.state, label);
        EXPECT_EQ (m.menu.getNumItems(), 0) << label;
        EXPECT_TRUE (m.actions.empty()) << label;
    }
}

TEST (BlockMenus, listsTopLevelItemsInOrder)
{
    Menus f;
    setPlain (f.processor, "delay_on", 1.0f);
    setPlain (f.processor, "delay_sync", 0.0f);
    setPlain (f.processor, "delay_host_tempo", 0.0f);
    EXPECT_EQ (lines (menuFor (f.state, "DELAY").menu),
               (std::vector<std::string> { "ON ticked", "---", "SYNC", "DIVISION >", "TIME (FREE) >", "HOST TEMPO", "BPM >",
                                           "REPEATS >", "DARK >", "OFFSET >", "PLACE >", "---", "RESET" }));
    EXPECT_EQ (lines (menuFor (f.state, "COMP").menu)[2], "ATTACK >");
    EXPECT_EQ (lines (menuFor (f.state, "CAB IR").menu).size(), 7u); // ON, ---, MIX, TRIM, TRIM KEEPS, ---, RESET
}

TEST (BlockMenus, anOffListValueShowsAsATickedCustomMarkerInItsPlace)
{
    Menus f;
    setPlain (f.processor, "delay_time_ms", 400.0f);
    const auto time = lines (subMenu (menuFor (f.state, "DELAY").menu, "TIME (FREE)"));
    const auto at = std::find (time.begin(), time.end(), "400 ms (custom) ticked disabled");
    ASSERT_NE (at, time.end());
    EXPECT_EQ (*(at - 1), "375 ms");
    EXPECT_EQ (*(at + 1), "500 ms");

    setPlain (f.processor, "cab_trim", 0.3f);
    const auto keeps = lines (subMenu (menuFor (f.state, "CAB IR").menu, "TRIM KEEPS"));
    EXPECT_EQ (keeps, (std::vector<std::string> { "10 % of the IR", "25 % of the IR", "30 % of the IR (custom) ticked disabled",
                                                  "50 % of the IR", "75 % of the IR", "100 % of the IR" }));
}

TEST (BlockMenus, cleanLowsTicksOnlyTheKeptFrequencyWhileOn)
{
    Menus f;
    setPlain (f.processor, "filter_keep_lows", 1.0f);
    setPlain (f.processor, "filter_keep_hz", 150.0f);
    EXPECT_EQ (lines (subMenu (menuFor (f.state, "ENVELOPE").menu, "CLEAN LOWS")),
               (std::vector<std::string> { "OFF", "80 Hz", "120 Hz", "150 Hz ticked", "200 Hz", "300 Hz" }));

    setPlain (f.processor, "filter_keep_lows", 0.0f);
    EXPECT_EQ (lines (subMenu (menuFor (f.state, "ENVELOPE").menu, "CLEAN LOWS"))[0], "OFF ticked");
}

TEST (BlockMenus, theAmpHighPassTicksOnlyWithinTheSelectedStandard)
{
    Menus f;
    setPlain (f.processor, "bass_hpf", 1.0f); // the 4-string standard
    setPlain (f.processor, "bass_hpf_on", 0.0f);
    setPlain (f.processor, "bass_hpf_hz_4", 35.0f);
    const auto hpf = lines (subMenu (menuFor (f.state, "AMP").menu, "HPF"));
    std::vector<std::string> ticked;
    for (const auto& line : hpf)
        if (line.find ("ticked") != std::string::npos)
            ticked.push_back (line);
    EXPECT_EQ (ticked, (std::vector<std::string> { "35 Hz ticked" }));
    const auto fourString = std::find (hpf.begin(), hpf.end(), "[4 STR]");
    EXPECT_LT (fourString, std::find (hpf.begin(), hpf.end(), "35 Hz ticked"));
}

TEST (BlockMenus, resettingTheCabinetTouchesOnlyItsTrim)
{
    Menus f;
    setPlain (f.processor, "cab_trim", 0.3f);
    setPlain (f.processor, "cab_mix", 40.0f);
    auto m = menuFor (f.state, "CAB IR");
    m.actions.back()();
    auto* trim = f.processor.parameter ("cab_trim");
    EXPECT_FLOAT_EQ (trim->getValue(), trim->getDefaultValue());
    EXPECT_NEAR (f.processor.parameter ("cab_mix")->convertFrom0to1 (f.processor.parameter ("cab_mix")->getValue()), 40.0f,
                 0.01f);
}
