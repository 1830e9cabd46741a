#include "face/WordKey.h"

#include "SyntheticInput.h"

#include <gtest/gtest.h>

namespace kt = kestrune::testing;
using kestruneamp::face::panel::WordKey;

TEST (WordKey, clicksOnlyWhenEnabledAndReleasedInsideAndATemporaryWordLastsOneTick)
{
    juce::Component parent;
    WordKey key ("Add");
    key.setBounds (0, 0, 80, 28);
    parent.setSize (80, 28);
    parent.addAndMakeVisible (key);
    int clicks = 0;
    key.onClick = [&clicks] { ++clicks; };
    kt::click (key, { 40.0f, 14.0f });
    key.mouseUp (kt::mouseEventAt (key, { 90.0f, 14.0f }));
    EXPECT_EQ (clicks, 1);
    parent.setEnabled (false);
    kt::click (key, { 40.0f, 14.0f });
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (key.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    key.tempWord = "Saved";
    key.startTimer (1500);
    key.timerCallback();
    EXPECT_TRUE (key.tempWord.isEmpty());
    EXPECT_FALSE (key.isTimerRunning());
}
