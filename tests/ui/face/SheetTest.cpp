#include "face/Sheet.h"

#include "chrome/AppFont.h"
#include "face/FaceLayout.h"
#include "ComponentImage.h"
#include "SyntheticInput.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kt = kestrune::testing;
using namespace kestruneamp::face;

TEST (Sheet, aClickOnTheFramesRightOrBottomEdgeDismissesButNotOnItsLeftOrTop)
{
    Sheet sheet;
    sheet.setSize (300, 200);
    auto panel = std::make_unique<juce::Component>();
    panel->setSize (100, 50);
    sheet.setContent (std::move (panel));
    EXPECT_EQ (sheet.content->getPosition(), juce::Point<int> (100, 75));
    EXPECT_EQ (sheet.frame(), juce::Rectangle<int> (88, 63, 124, 74));

    int dismissals = 0;
    sheet.onDismiss = [&dismissals] { ++dismissals; };
    const struct
    {
        juce::Point<float> at;
        bool dismisses;
    } clicks[] { { { 212.0f, 100.0f }, true }, { { 150.0f, 137.0f }, true }, { { 88.0f, 100.0f }, false }, { { 150.0f, 63.0f }, false }, { { 211.9f, 136.9f }, false }, { { 10.0f, 10.0f }, true } };
    for (const auto& c : clicks)
    {
        const auto before = dismissals;
        sheet.mouseDown (kt::mouseEventAt (sheet, c.at));
        EXPECT_EQ (dismissals - before, c.dismisses ? 1 : 0) << c.at.toString();
    }
}

TEST (Sheet, escapeWithoutModifiersDismissesAndOtherKeysGoOn)
{
    Sheet sheet;
    int dismissals = 0;
    sheet.onDismiss = [&dismissals] { ++dismissals; };
    EXPECT_FALSE (sheet.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (sheet.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (dismissals, 0);
    EXPECT_TRUE (sheet.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (dismissals, 1);
}

TEST (Sheet, aPanelThatGrowsIsCentredAgainAndItsFrameRepainted)
{
    kt::CountingWindow window (300, 200);
    Sheet sheet;
    sheet.setBounds (0, 0, 300, 200);
    window.hold (sheet);
    auto panel = std::make_unique<juce::Component>();
    panel->setSize (100, 50);
    auto& shown = *panel;
    sheet.setContent (std::move (panel));
    window.repaints = 0;
    shown.setSize (200, 120);
    EXPECT_EQ (shown.getPosition(), juce::Point<int> (50, 40));
    EXPECT_GE (window.repaints, 1);
    EXPECT_EQ (kt::paintComponent (sheet).getPixelAt (45, 100), juce::Colour (0xff0b0a12u)) << "the frame around the grown panel";
}

TEST (NameTag, isThirtySixHighKeptInsideItsParentAndCutToItsWidth)
{
    juce::Component parent;
    parent.setSize (400, 200);
    NameTag tag;
    parent.addChildComponent (tag);
    const auto d = wendmark::appkit::textWidth (kestruneamp::appFont (textHeight13).withExtraKerningFactor (0.06f), "DRIVE") + 30.0f;

    tag.setText ("drive", { d / 2.0f + 2.0f + 100.0f, 100.0f });
    EXPECT_TRUE (tag.isVisible());
    EXPECT_EQ (tag.getBounds(), juce::Rectangle<int> (100, 82, static_cast<int> (std::ceil (d + 4.0f)), 36));
    tag.setText ("drive", { d / 2.0f + 2.0f + 100.0f, 100.5f });
    EXPECT_EQ (tag.getHeight(), 37) << "a top between whole units";

    tag.setText ("drive", { 395.0f, 100.0f });
    EXPECT_EQ (tag.getRight(), 400) << "shifted left to stay inside";
    tag.setText ("drive", { 100.0f, 2.0f });
    EXPECT_EQ (tag.getY(), 0);

    const auto kept = tag.getBounds();
    tag.setText ({}, { 10.0f, 10.0f });
    EXPECT_FALSE (tag.isVisible());
    EXPECT_EQ (tag.getBounds(), kept);

    parent.setSize (60, 200);
    tag.setText ("a rather long caption", { 30.0f, 100.0f });
    EXPECT_EQ (tag.getX(), 0);
    EXPECT_EQ (tag.getWidth(), 60);
}
