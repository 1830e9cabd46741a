#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::testing
{
// A mouse event for the target with its own press position, as the framework delivers drags.
inline juce::MouseEvent pressEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> down,
                                    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, down, now, clicks,
                             position != down);
}

// A press at `from`, a drag to `to` (when it differs) and the release there.
inline void pressDragRelease (juce::Component& target, juce::Point<float> from, juce::Point<float> to)
{
    target.mouseDown (pressEvent (target, from, from));
    if (to != from)
        target.mouseDrag (pressEvent (target, to, from));
    target.mouseUp (pressEvent (target, to, from, {}));
}
} // namespace kestrune::testing
