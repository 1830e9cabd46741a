#include "SyntheticInput.h"

namespace kestrune::testing
{
juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers,
                               int clicks, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, clicks, dragged);
}

void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    const auto pressed = modifiers.withFlags (modifiers.isAnyMouseButtonDown() ? 0 : juce::ModifierKeys::leftButtonModifier);
    target.mouseDown (mouseEventAt (target, position, pressed));
    target.mouseUp (mouseEventAt (target, position, modifiers));
}

void rightClick (juce::Component& target, juce::Point<float> position)
{
    target.mouseDown (mouseEventAt (target, position, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
}

void hover (juce::Component& target, juce::Point<float> position)
{
    target.mouseMove (mouseEventAt (target, position));
}

void leave (juce::Component& target)
{
    target.mouseExit (mouseEventAt (target, { -1.0f, -1.0f }));
}
} // namespace kestrune::testing
