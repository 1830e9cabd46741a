#include "face/PushButton.h"

#include "ComponentImage.h"
#include "SyntheticInput.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace kt = kestrune::testing;
using kestruneamp::face::PushButton;

namespace
{
void settle (PushButton& button)
{
    for (int i = 0; i < 600 && button.isTimerRunning(); ++i)
        button.timerCallback();
}
} // namespace

TEST (PushButton, aToggleRestsHalfDownAndLitWhenOnAndUpAndDarkWhenOff)
{
    PushButton button ("HIGHPASS");
    button.setSize (40, 40);
    std::vector<bool> toggles;
    button.onToggle = [&toggles] (bool on) { toggles.push_back (on); };

    kt::click (button, { 20.0f, 20.0f });
    settle (button);
    EXPECT_TRUE (button.on);
    EXPECT_EQ (button.press.position, 0.45f);
    EXPECT_EQ (button.light.position, 1.0f);
    EXPECT_FALSE (button.isTimerRunning()) << "both springs settled";

    kt::click (button, { 20.0f, 20.0f });
    settle (button);
    EXPECT_FALSE (button.on);
    EXPECT_EQ (button.press.position, 0.0f);
    EXPECT_EQ (button.light.position, 0.0f);
    EXPECT_EQ (toggles, (std::vector<bool> { true, false }));

    button.setOn (true);
    EXPECT_EQ (toggles.size(), 2u) << "the owner's setter sends nothing";
    EXPECT_EQ (button.press.target, 0.45f);
}

TEST (PushButton, aReleaseOutsideOnlySpringsBackAndAMomentaryButtonNeverTurnsOn)
{
    PushButton toggle ("A");
    toggle.setSize (40, 40);
    int toggles = 0;
    toggle.onToggle = [&toggles] (bool) { ++toggles; };
    kt::dragAcross (toggle, { 20.0f, 20.0f }, { 40.0f, 20.0f });
    EXPECT_EQ (toggles, 0);
    EXPECT_FALSE (toggle.pressed);
    EXPECT_EQ (toggle.press.target, 0.0f);

    PushButton momentary ("UNDO");
    momentary.setSize (40, 40);
    momentary.isToggle = false;
    int clicks = 0;
    momentary.onClick = [&clicks] { ++clicks; };
    kt::click (momentary, { 20.0f, 20.0f });
    kt::dragAcross (momentary, { 20.0f, 20.0f }, { 20.0f, -1.0f });
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (momentary.on);
}

TEST (PushButton, aDisabledButtonIgnoresPressesAndDrawsAtThirtyPercent)
{
    juce::Component parent;
    PushButton button ("B");
    button.setBounds (0, 0, 40, 40);
    parent.setSize (40, 40);
    parent.addAndMakeVisible (button);
    button.painter = [] (juce::Graphics& g, juce::Rectangle<float> area, bool, float) {
        g.setColour (juce::Colours::white);
        g.fillRect (area);
    };
    parent.setEnabled (false);
    int toggles = 0;
    button.onToggle = [&toggles] (bool) { ++toggles; };
    kt::click (button, { 20.0f, 20.0f });
    EXPECT_EQ (toggles, 0);
    EXPECT_FALSE (button.pressed);
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_NEAR (kt::paintComponent (button).getPixelAt (20, 20).getAlpha(), 77, 3) << "0.3 of full";

    parent.setEnabled (true);
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (kt::paintComponent (button).getPixelAt (20, 20).getAlpha(), 255);
}

TEST (PushButton, aPopupClickGoesToThePopupWithoutPressing)
{
    PushButton button ("C");
    button.setSize (40, 40);
    int popups = 0;
    button.onPopup = [&popups] { ++popups; };
    kt::rightClick (button, { 20.0f, 20.0f });
    EXPECT_EQ (popups, 1);
    EXPECT_FALSE (button.pressed);
    EXPECT_FALSE (button.isTimerRunning());
}
