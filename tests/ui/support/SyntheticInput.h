#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::testing
{
// Mouse events as the framework would deliver them to `target`, built without a window: the
// position is in the target's coordinates, the event and originating component are the target.
juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position,
                               juce::ModifierKeys modifiers = {}, int clicks = 1, bool dragged = false);

// A press and a release at the position, delivered to the target's mouseDown and mouseUp.
void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers = {});

// A popup (right-button) press at the position, delivered to the target's mouseDown.
void rightClick (juce::Component& target, juce::Point<float> position);

// The mouse moving over, and then leaving, the target.
void hover (juce::Component& target, juce::Point<float> position);
void leave (juce::Component& target);
} // namespace kestrune::testing
