#include "kit/BlockMenu.h"

#include "GestureRecorder.h"
#include "MenuCatcher.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::GestureRecorder;
using kestrune::testing::MenuCatcher;
using kestrune::testing::menuLines;

namespace
{
// A processor with the parameter state the menus read: the bass filter standards and a few block
// parameters, in this order.
class MenuHost : public kestrune::testing::ParameterHost
{
public:
    MenuHost() : state (*this, nullptr, "state", layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        const auto hz = [] (const char* id, float lo, float hi, float v) {
            return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id,
                                                                juce::NormalisableRange<float> (lo, hi), v);
        };
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bass_hpf_on", 1 }, "bass_hpf_on", false));
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "bass_hpf", 1 }, "bass_hpf",
                                                             juce::StringArray { "5 String", "4 String" }, 1));
        l.add (hz ("bass_hpf_hz_5", 10.0f, 60.0f, 20.0f));
        l.add (hz ("bass_hpf_hz_4", 10.0f, 60.0f, 30.0f));
        l.add (hz ("delay_time", 0.0f, 2000.0f, 120.5f));
        l.add (hz ("octave_amount", 0.0f, 1.0f, 0.5f));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "octave_on", 1 }, "octave_on", true));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "octave_present", 1 }, "octave_present", true));
        l.add (hz ("octave_tone", 100.0f, 5000.0f, 800.0f));
        return l;
    }

    void set (const char* id, float v)
    {
        auto* p = state.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }

    float get (const char* id) const
    {
        const auto* p = state.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    juce::AudioProcessorValueTreeState state;
};

std::vector<std::string> linesOf (const juce::PopupMenu& menu)
{
    return menuLines (menu);
}

const bass::Formatter plain = [] (float v) { return juce::String (static_cast<int> (v)); };

struct Opener : juce::Component, bass::MenuOpener
{
    void openMenu (const juce::String& label) override { opened.add (label); }
    juce::StringArray opened;
};
} // namespace

TEST (BlockMenu, itemIdsContinueAcrossSubMenusAndPickTheirOwnAction)
{
    MenuHost host;
    host.set ("delay_time", 200.0f);
    bass::Menu m;
    addToggle (m, m.menu, host.state, "octave_on", "ON");
    addStepsMenu (m, host.state, "delay_time", "TIME", { 60.0f, 120.0f }, plain);
    addToggle (m, m.menu, host.state, "bass_hpf_on", "HPF");

    // ON #1, the sub-menu's 60 #2, 120 #3, the custom marker #4, HPF #5.
    EXPECT_EQ (linesOf (m.menu), (std::vector<std::string> { "ON #1 ticked", "TIME #0 >", "HPF #5" }));
    ASSERT_EQ (m.actions.size(), 5u);
    EXPECT_FALSE (m.actions[3]) << "the custom marker keeps its place with an empty action";

    MenuCatcher catcher;
    juce::Component target;
    bass::show (std::move (m), &target);
    catcher.last().choose (5);
    EXPECT_EQ (host.get ("bass_hpf_on"), 1.0f);
    EXPECT_EQ (host.get ("octave_on"), 1.0f) << "only the chosen action runs";
}

TEST (BlockMenu, stepsTickTheMatchingValueOrPlaceOneCustomMarker)
{
    const struct
    {
        float current;
        bool tick;
        std::vector<std::string> lines;
    } cases[] = {
        { 200.0f, true, { "60 #1", "120 #2", "200 (custom) #3 ticked disabled", "250 #4" } },
        { 120.5f, true, { "60 #1", "120 #2 ticked", "250 #3" } },
        { 121.0f, true, { "60 #1", "120 #2", "121 (custom) #3 ticked disabled", "250 #4" } },
        { 300.0f, true, { "60 #1", "120 #2", "250 #3", "300 (custom) #4 ticked disabled" } },
        { 200.0f, false, { "60 #1", "120 #2", "250 #3" } },
        { 0.0f, true, { "0 (custom) #1 ticked disabled", "60 #2", "120 #3", "250 #4" } },
    };
    for (const auto& c : cases)
    {
        MenuHost host;
        host.set ("delay_time", c.current);
        bass::Menu m;
        addSteps (m, m.menu, host.state, "delay_time", { 60.0f, 120.0f, 250.0f }, plain, c.tick, {});
        EXPECT_EQ (linesOf (m.menu), c.lines) << c.current << (c.tick ? " ticked" : " untick");
    }
}

TEST (BlockMenu, resetRestoresDefaultsButSparesSwitchesAndPresence)
{
    MenuHost host;
    host.set ("octave_amount", 0.9f);
    host.set ("octave_tone", 3000.0f);
    host.set ("octave_on", 0.0f);
    host.set ("octave_present", 0.0f);
    bass::Menu m;
    addReset (m, host.state, "OCTAVE");
    // The framework drops a separator that would open a menu.
    EXPECT_EQ (linesOf (m.menu), (std::vector<std::string> { "RESET #1" }));
    m.actions[0]();
    EXPECT_FLOAT_EQ (host.get ("octave_amount"), 0.5f);
    EXPECT_NEAR (host.get ("octave_tone"), 800.0f, 0.01f);
    EXPECT_EQ (host.get ("octave_on"), 0.0f);
    EXPECT_EQ (host.get ("octave_present"), 0.0f);

    bass::Menu none;
    addReset (none, host.state, "TUNER");
    EXPECT_EQ (none.menu.getNumItems(), 0);
}

TEST (BlockMenu, aBassStandardFrequencySetsItSelectsItsStandardAndSwitchesTheFilterOn)
{
    MenuHost host;
    GestureRecorder recorder (host);
    bass::Menu m;
    addHpf (m, m.menu, host.state);
    const auto lines = linesOf (m.menu);
    ASSERT_EQ (lines.size(), 12u);
    EXPECT_EQ (lines[0], "[5 STR]");
    EXPECT_EQ (lines[1], "18 Hz #1") << "no tick and no custom marker under the standard not selected";
    EXPECT_EQ (lines[8], "30 Hz #7 ticked");

    recorder.events.clear();
    m.actions[3](); // 25 Hz under "5 STR"
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin bass_hpf_hz_5", "bass_hpf_hz_5=0.30", "end bass_hpf_hz_5",
                                                            "begin bass_hpf", "bass_hpf=0.00", "end bass_hpf",
                                                            "begin bass_hpf_on", "bass_hpf_on=1.00", "end bass_hpf_on" }));
}

TEST (BlockMenu, aChoiceMadeAfterItsTargetIsGoneWritesNothing)
{
    MenuHost host;
    MenuCatcher catcher;
    auto target = std::make_unique<juce::Component>();
    bass::Menu m;
    addToggle (m, m.menu, host.state, "bass_hpf_on", "ON");
    bass::show (std::move (m), target.get());
    target.reset();
    catcher.last().choose (1);
    EXPECT_EQ (host.get ("bass_hpf_on"), 0.0f);
}

TEST (BlockMenu, openBlockMenuAsksTheNearestOpenerElseShowsTheBlockMenuAtTheComponent)
{
    MenuHost host;
    MenuCatcher catcher;
    Opener opener;
    juce::Component block, rail;
    opener.addChildComponent (block);
    block.addChildComponent (rail);
    bass::openBlockMenu (host.state, rail, "OCTAVE");
    EXPECT_EQ (opener.opened, juce::StringArray { "OCTAVE" });
    EXPECT_TRUE (catcher.shown.empty());

    juce::Component alone;
    bass::openBlockMenu (host.state, alone, "OCTAVE");
    ASSERT_EQ (catcher.shown.size(), 1u);
    EXPECT_EQ (catcher.last().options.getTargetComponent(), &alone);
}

TEST (BlockMenu, formattersWriteTheirUnits)
{
    const struct
    {
        juce::String (*format) (float);
        float value;
        const char* text;
    } cases[] = {
        { bass::formatHz, 3500.0f, "3.5 kHz" },
        { bass::formatHz, 12000.0f, "12.0 kHz" },
        { bass::formatHz, 80.0f, "80 Hz" },
        { bass::formatHz, 62.5f, "62.5 Hz" },
        { bass::formatHz, 5.0f, "5.0 Hz" },
        { bass::formatMs, 375.0f, "375 ms" },
        { bass::formatMs, -20.0f, "-20 ms" },
        { bass::formatMs, 7.5f, "7.5 ms" },
        { bass::formatMs, 7.0f, "7 ms" },
        { bass::formatPercent, 35.0f, "35 %" },
        { bass::formatPercent, 2.5f, "2 %" },
        { bass::formatPercent, 3.5f, "4 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), c.text) << c.value;
}
