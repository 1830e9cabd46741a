#include "ComponentImage.h"
#include "GestureRecorder.h"
#include "GoldenImage.h"
#include "RepaintWitness.h"
#include "SyntheticInput.h"
#include "WidgetEvents.h"

#include "faceplate/DragRuler.h"
#include "faceplate/VolumeColumn.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestruneamp;
using kestrune::testing::pressEvent;

namespace
{
// A column of 38 × 572 (the editor's) on a trim of -24..24 dB in steps of 0.1.
struct Column
{
    Column()
    {
        column.setSize (38, 572);
        column.onDragging = [this] (bool on) { drags.push_back (on); };
    }

    float trimDb() const { return trim.get(); }
    void setTrim (float db) { trim.setValueNotifyingHost (trim.convertTo0to1 (db)); }
    void tick (float db, int n = 1)
    {
        level = db;
        for (int i = 0; i < n; ++i)
            column.timerCallback();
    }

    kestrune::testing::ParameterHost host;
    juce::AudioParameterFloat& trim = [this]() -> juce::AudioParameterFloat& {
        auto& p = host.addValue ("in_trim", -24.0f, 24.0f, 0.0f);
        return p;
    }();
    std::atomic<float> level { -90.0f };
    std::atomic<bool> clip { false };
    VolumeColumn column { VolumeColumn::Side::in, level, clip, trim };
    std::vector<bool> drags;
};
} // namespace

TEST (VolumeColumn, theBarJumpsUpAndFallsWhileThePeakHoldsThenFalls)
{
    Column c;
    c.tick (-10.0f);
    EXPECT_EQ (c.column.shownDb(), -10.0f);
    c.tick (-90.0f);
    EXPECT_FLOAT_EQ (c.column.shownDb(), -11.4f);
    c.tick (-90.0f, 9);
    EXPECT_NEAR (c.column.shownDb(), -24.0f, 1e-4f);

    // The peak was raised at the first tick; it holds for 60 ticks, then falls 0.8 dB a tick.
    Column p;
    p.tick (-10.0f);
    p.tick (-90.0f, 60);
    EXPECT_EQ (p.column.peakLineDb(), -10.0f);
    p.tick (-90.0f);
    EXPECT_FLOAT_EQ (p.column.peakLineDb(), -10.8f);
    p.tick (-90.0f, 200);
    EXPECT_EQ (p.column.peakLineDb(), -80.0f); // never below -80, and not drawn below -79.5
}

TEST (VolumeColumn, aClickAtTheTopClearsTheClipLampWithoutADrag)
{
    Column c;
    c.clip = true;
    kestrune::testing::GestureRecorder gestures (c.host);
    c.column.mouseDown (pressEvent (c.column, { 20.0f, 6.0f }, { 20.0f, 6.0f }));
    c.column.mouseDrag (pressEvent (c.column, { 20.0f, 200.0f }, { 20.0f, 6.0f }));
    c.column.mouseUp (pressEvent (c.column, { 20.0f, 200.0f }, { 20.0f, 6.0f }, {}));
    EXPECT_FALSE (c.clip.load());
    EXPECT_TRUE (gestures.events.empty());
    EXPECT_TRUE (c.drags.empty());
}

TEST (VolumeColumn, aDragStartsAtFivePixelsAndClampsTheTrimToItsRange)
{
    Column c;
    const float centre = c.column.trimY (0.0f);
    kestrune::testing::pressDragRelease (c.column, { 20.0f, centre }, { 20.0f, centre - 4.0f });
    EXPECT_EQ (c.trimDb(), 0.0f);
    EXPECT_TRUE (c.drags.empty());

    kestrune::testing::GestureRecorder gestures (c.host);
    kestrune::testing::pressDragRelease (c.column, { 20.0f, centre }, { 20.0f, centre - 5.0f });
    EXPECT_GT (c.trimDb(), 0.0f); // the first value applies at once
    EXPECT_EQ (c.drags, (std::vector<bool> { true, false }));
    EXPECT_EQ (gestures.events.front(), "begin in_trim");
    EXPECT_EQ (gestures.events.back(), "end in_trim");

    kestrune::testing::pressDragRelease (c.column, { 20.0f, centre }, { 20.0f, -100.0f });
    EXPECT_EQ (c.trimDb(), 24.0f);
    kestrune::testing::pressDragRelease (c.column, { 20.0f, centre }, { 20.0f, 900.0f });
    EXPECT_EQ (c.trimDb(), -24.0f);
}

TEST (VolumeColumn, theGripTextIsSignedWithOneDecimalOnlyWhenNeeded)
{
    struct Case
    {
        float db;
        const char* text;
    };
    for (const auto& c : { Case { 0.0f, "0" }, Case { 0.1f, "+0.1" }, Case { -3.0f, "-3" }, Case { 2.5f, "+2.5" },
                           Case { 24.0f, "+24" }, Case { -24.0f, "-24" }, Case { 0.04f, "0" } })
        EXPECT_EQ (VolumeColumn::gripText (c.db), c.text) << c.db;
}

TEST (VolumeColumn, aDoubleClickTypesOnTheGripAndResetsElsewhere)
{
    Column c;
    c.setTrim (6.0f);
    const float grip = c.column.trimY (6.0f);
    c.column.mouseDoubleClick (pressEvent (c.column, { 20.0f, grip + 5.0f }, { 20.0f, grip + 5.0f }, {}, 2));
    auto& field = c.column.typedEntry();
    ASSERT_TRUE (field.isVisible());
    EXPECT_EQ (field.getText(), "6");
    field.setText ("4:5");
    field.commit();
    EXPECT_FALSE (field.isVisible());
    EXPECT_EQ (c.trimDb(), 4.0f);
    c.column.mouseUp (pressEvent (c.column, { 20.0f, grip + 5.0f }, { 20.0f, grip + 5.0f }, {}, 2));

    c.column.mouseDoubleClick (pressEvent (c.column, { 20.0f, 500.0f }, { 20.0f, 500.0f }, {}, 2));
    EXPECT_EQ (c.trimDb(), 0.0f);
}

TEST (VolumeColumn, aPopupClickAsksForTheMenu)
{
    Column c;
    int menus = 0;
    c.column.onMenu = [&menus] (juce::Point<int>) { ++menus; };
    kestrune::testing::rightClick (c.column, { 20.0f, 300.0f });
    c.column.mouseUp (pressEvent (c.column, { 20.0f, 300.0f }, { 20.0f, 300.0f }, {}));
    EXPECT_EQ (menus, 1);
}

TEST (VolumeColumn, itsFaceMatchesItsPicture)
{
    kestrune::testing::ParameterHost guards; // outlives the column's attachments to it
    Column c;
    auto& threshold = guards.addValue ("gate_threshold", -80.0f, -30.0f, -50.0f);
    auto& on = guards.addSwitch ("gate_on", true);
    c.column.showGuard (threshold, on);
    c.setTrim (-3.0f);
    c.clip = true;
    c.tick (-30.0f);
    c.tick (-60.0f, 5);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (c.column),
                                                        juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("volume-column.png")));
}

TEST (DragRuler, paintsNothingWithoutAPositionAndTicksOnlyWhileVisible)
{
    DragRuler ruler;
    ruler.setSize (56, 572);
    ruler.setVisible (false);
    ruler.ticks = { { -24.0f, true }, { 0.0f, true }, { 24.0f, true } };
    const auto empty = kestrune::testing::paintComponent (ruler);
    EXPECT_EQ (kestrune::testing::differingPixels (empty, kestrune::testing::blankImage (56, 572), 0), 0);

    EXPECT_FALSE (ruler.isTicking());
    ruler.setVisible (true);
    EXPECT_TRUE (ruler.isTicking());
    ruler.setVisible (false);
    EXPECT_FALSE (ruler.isTicking());

    for (float v : { -24.0f, -18.0f, 0.0f, 6.0f, 24.0f })
        EXPECT_EQ (ruler.labelFor (v), v > 0.0f ? "+" + juce::String (static_cast<int> (v)) : juce::String (static_cast<int> (v)));
    ruler.decimalLabels = 1;
    EXPECT_EQ (ruler.labelFor (2.5f), "2.5");
}

TEST (VolumeColumn, aTickRepaintsExactlyWhenTheColumnWouldShowSomethingElse)
{
    // Each step sets the level, the latch or the parameters and runs ticks; the last tick asks
    // for a repaint exactly when the column's picture after it differs from the one before it.
    Column c;
    auto& guardLevel = c.host.addValue ("gate_threshold", -80.0f, 0.0f, -40.0f);
    auto& guardOn = c.host.addValue ("gate_on", 0.0f, 1.0f, 0.0f);
    c.column.showGuard (guardLevel, guardOn);
    c.column.setVisible (true);
    auto& witness = kestrune::testing::RepaintWitness::on (c.column);
    struct Step
    {
        const char* what;
        float levelDb;
        int ticksBefore;
        std::function<void()> change;
    };
    const Step steps[] {
        { "silence, again", -90.0f, 0, {} },
        { "a level", -10.0f, 0, {} },
        { "the same level", -10.0f, 0, {} },
        { "the bar falls while the peak holds", -90.0f, 0, {} },
        { "the held peak falls", -90.0f, 60, {} },
        { "the bar and the peak below the scale", -90.0f, 200, {} },
        { "a level below the scale", -84.0f, 0, {} },
        { "the bar falls below the scale", -90.0f, 0, {} },
        { "the clip latch", -90.0f, 0, [&] { c.clip = true; } },
        { "the guard switched on", -90.0f, 0, [&] { guardOn.setValueNotifyingHost (1.0f); } },
        { "the trim moved", -90.0f, 0, [&] { c.setTrim (3.0f); } },
        { "the latch cleared", -90.0f, 0, [&] { c.clip = false; } },
    };
    c.column.timerCallback(); // the first tick has nothing asked before it
    for (const auto& step : steps)
    {
        c.tick (step.levelDb, step.ticksBefore);
        const auto before = kestrune::testing::paintComponent (c.column);
        if (step.change)
            step.change();
        witness.clear();
        c.tick (step.levelDb);
        const bool changed = kestrune::testing::differingPixels (before, kestrune::testing::paintComponent (c.column), 0) > 0;
        EXPECT_EQ (witness.count() > 0, changed) << step.what << (changed ? ": a new picture without a repaint" : ": a repaint of the same picture");
    }
}
