#include "EditorFixture.h"

#include "faceplate/EditorSize.h"
#include "kit/DisplayProvider.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::EditorFixture;

TEST (AmpEditorSize, everyBlockPresentGivesTheWidestMinimumAndLimitsFromHalfToFourTimes)
{
    const ScopedDisplayProvider screen (FixedDisplays::single (1440, 800));
    EditorFixture fixture (true);
    auto& editor = fixture.open();

    EXPECT_EQ (editor.minimumWidth(), 1226);
    EXPECT_EQ (editor.totalHeight(), 712);
    EXPECT_EQ (editor.maximumLogicalWidth(), 1562);
    const auto& limits = editor.sizeLimits();
    EXPECT_DOUBLE_EQ (limits.minAspect, 1230.0 / 712.0);
    EXPECT_DOUBLE_EQ (limits.maxAspect, 1566.0 / 712.0);
    EXPECT_EQ (limits.getMinimumWidth(), 615);
    EXPECT_EQ (limits.getMaximumWidth(), 6264);
    EXPECT_EQ (limits.getMinimumHeight(), 356);
    EXPECT_EQ (limits.getMaximumHeight(), 2848);
    EXPECT_EQ (editor.getConstrainer(), &limits);

    // Dragging only the bottom edge to 400 keeps the width inside the aspect range.
    auto bounds = juce::Rectangle<int> (0, 0, 1230, 400);
    editor.getConstrainer()->checkBounds (bounds, { 0, 0, 1230, 712 }, {}, false, false, true, false);
    EXPECT_EQ (bounds, juce::Rectangle<int> (0, 0, 1230, 559));
    // Dragging the top edge moves it, the bottom stays.
    bounds = { 0, 312, 1230, 400 };
    editor.getConstrainer()->checkBounds (bounds, { 0, 0, 1230, 712 }, {}, true, false, false, false);
    EXPECT_EQ (bounds, juce::Rectangle<int> (0, 153, 1230, 559));
    // A corner drag keeps the height and narrows the width into the range.
    bounds = { 0, 0, 3000, 712 };
    editor.getConstrainer()->checkBounds (bounds, { 0, 0, 1230, 712 }, {}, false, false, true, true);
    EXPECT_EQ (bounds, juce::Rectangle<int> (0, 0, 1566, 712));
}

TEST (AmpEditorSize, everyOptionalBlockOffGivesTheNarrowestMinimum)
{
    EditorFixture fixture (false);
    EXPECT_EQ (AmpEditor::minimumLogicalWidth (fixture.processor), 880);

    // The same rule on its own, with each block alone.
    EXPECT_EQ (editorsize::bassMinimumWidth ({ false, false, false, false, false }, 226), 880);
    EXPECT_EQ (editorsize::bassMinimumWidth ({ true, true, false, false, false }, 226), 1026);
    EXPECT_EQ (editorsize::bassMinimumWidth ({ false, false, true, true, true }, 226), 1226);
    EXPECT_EQ (editorsize::otherMinimumWidth (true, true), 1478);
}

TEST (AmpEditorSize, theDemoStripAddsItsRowBelowTheFooterAndWidensTheMaximum)
{
    const ScopedDisplayProvider screen (FixedDisplays::single (1440, 800));
    EditorFixture fixture;
    kestrune::testing::setDemoStripShown (fixture.processor.getProduct(), true);
    auto& editor = fixture.open();
    kestrune::testing::setDemoStripShown (fixture.processor.getProduct(), false);

    ASSERT_TRUE (editor.isDemoStripShown());
    EXPECT_EQ (editor.totalHeight(), 738);
    EXPECT_EQ (editor.maximumLogicalWidth(), 1619);
    EXPECT_TRUE (editor.demoStripView().isVisible());
    EXPECT_EQ (editor.demoStripView().getBounds(), juce::Rectangle<int> (2, 710, editor.logicalWidth(), 26));

    // The setup panel's view change reads the setting again: the strip goes, the window shrinks.
    editor.setupPanelView().onViewChanged();
    EXPECT_FALSE (editor.isDemoStripShown());
    EXPECT_FALSE (editor.demoStripView().isVisible());
    EXPECT_EQ (editor.getHeight(), 712);
}

TEST (AmpEditorSize, theScaleIsTheWindowHeightOverTheLogicalHeightAndTheWidthFollowsWithinItsRange)
{
    struct Case
    {
        bool allPresent;
        int width, height;
        float scale;
        int logicalWidth;
    };
    for (const auto& c : { Case { true, 2000, 1424, 2.0f, 1226 }, Case { false, 2000, 1424, 2.0f, 996 },
                           Case { false, 4000, 1424, 2.0f, 1562 }, Case { true, 615, 356, 0.5f, 1226 } })
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height << (c.allPresent ? " all present" : " none"));
        EditorFixture fixture (c.allPresent);
        auto& editor = fixture.open();
        editor.setSize (c.width, c.height);
        EXPECT_EQ (editor.scale(), c.scale);
        EXPECT_EQ (editor.logicalWidth(), c.logicalWidth);

        // Children sit at their logical rectangles under the one scale.
        const int l = c.logicalWidth;
        EXPECT_EQ (editor.faceplateView().getBounds(), juce::Rectangle<int> (50, 70, l - 96, 588));
        EXPECT_EQ (editor.child ("OUT").getBounds(), juce::Rectangle<int> (l - 36, 84, 38, 572));
        EXPECT_EQ (editor.child ("TUNER").getBounds(), juce::Rectangle<int> (14, 668, (l - 34) / 2, 32));
        EXPECT_EQ (editor.child ("FOOTER").getBounds(), juce::Rectangle<int> ((l - 34) / 2 + 24, 671, (l - 34) - (l - 34) / 2, 26));
        // The strip starts right of the name plate's logo zone (1.86 × 68 + 20); the checklist
        // button sits under the settings button's centre, and the run ends 18 px before it.
        const int left = 146;
        EXPECT_EQ (editor.layoutStrip().getBounds(), juce::Rectangle<int> (left, 36, l - left + 2, 34));
        EXPECT_EQ (editor.layoutStrip().checklistCentreX, l - 36 + 16 - left + 2);
        EXPECT_EQ (editor.layoutStrip().runEnd, l - 36 + 16 - left + 2 - 18);
        EXPECT_TRUE (editor.faceplateView().getTransform() == juce::AffineTransform::scale (c.scale));
    }
}

TEST (AmpEditorSize, opensAtTheMinimumWidthNoLargerThanTheLogicalSizeAndSmallEnoughForTheDisplay)
{
    struct Case
    {
        std::optional<std::pair<int, int>> userArea;
        int width, height;
    };
    for (const auto& c : { Case { std::pair { 1440, 800 }, 1230, 712 }, Case { std::pair { 1280, 720 }, 1140, 660 },
                           Case { std::pair { 800, 600 }, 800, 463 }, Case { std::nullopt, 1230, 712 } })
    {
        SCOPED_TRACE (c.userArea ? juce::String (c.userArea->first) + " x " + juce::String (c.userArea->second) : "no display");
        const ScopedDisplayProvider screen (c.userArea ? FixedDisplays::single (c.userArea->first, c.userArea->second)
                                                       : FixedDisplays());
        EditorFixture fixture;
        auto& editor = fixture.open();
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
        EXPECT_EQ (editor.logicalWidth(), 1226);
    }
}

TEST (AmpEditorSize, aPresentBlockThatRaisesTheMinimumWidensTheWindowAndKeepsItsHeight)
{
    const ScopedDisplayProvider screen (FixedDisplays::single (1280, 720));
    EditorFixture fixture (false);
    auto& editor = fixture.open();
    ASSERT_EQ (editor.logicalWidth(), 880);
    const int height = editor.getHeight();
    const float s = editor.scale();

    fixture.set ("chorus_present", 1.0f); // 226 + 364 = 590 below 784: the minimum stays
    EXPECT_EQ (editor.minimumWidth(), 880);
    EXPECT_EQ (editor.logicalWidth(), 880);

    fixture.set ("delay_present", 1.0f);
    fixture.set ("reverb_present", 1.0f); // 1130 + 96
    EXPECT_EQ (editor.minimumWidth(), 1226);
    EXPECT_EQ (editor.logicalWidth(), 1226);
    EXPECT_EQ (editor.getHeight(), height);
    EXPECT_EQ (editor.getWidth(), editorsize::rounded (1230.0f * s));

    // Switching one off again leaves the width where it is.
    fixture.set ("reverb_present", 0.0f);
    EXPECT_EQ (editor.minimumWidth(), 956);
    EXPECT_EQ (editor.logicalWidth(), 1226);
    EXPECT_EQ (editor.getWidth(), editorsize::rounded (1230.0f * s));
}

TEST (AmpEditorSize, theFullScreenButtonFitsTheDisplayRestoresOnASecondPressAndFitsAgainAfterAResize)
{
    const ScopedDisplayProvider screen (FixedDisplays ({ { { -1920, 0, 1920, 1080 }, { -1920, 0, 1920, 1080 }, false },
                                                         { { 0, 0, 1920, 1200 }, { 0, 30, 1920, 1170 }, true } }));
    EditorFixture fixture;
    auto& editor = fixture.open();
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1230, 712));

    // The main display holds the window: s = min (1110 / 712, 1920 / 1230) = 1.559.
    editor.topBar().onFullScreen();
    // As wide as the display: rounded (1.559 · 1230) = 1918 fits its 1920.
    EXPECT_EQ (editor.getHeight(), 1110);
    EXPECT_EQ (editor.getWidth(), 1920);
    EXPECT_EQ (editor.logicalWidth(), 1228);

    editor.topBar().onFullScreen();
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1230, 712));

    editor.topBar().onFullScreen();
    editor.setSize (1500, 800);
    editor.topBar().onFullScreen();
    EXPECT_EQ (editor.getHeight(), 1110);
    editor.topBar().onFullScreen();
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1500, 800));

    // Without displays the button does nothing.
    const ScopedDisplayProvider none { FixedDisplays() };
    editor.topBar().onFullScreen();
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1500, 800));
}
