#include "DetentLever.h"

#include "Spring.h"

#include <cmath>

namespace kestruneamp::face
{
DetentLever::DetentLever (int placeCount) : places (placeCount)
{
}

DetentLever::~DetentLever() = default;

void DetentLever::dragTo (float coordinate)
{
    auto v = placeAt (coordinate + grabOffset);
    const auto n = std::nearbyint (v); // halves to even
    if (std::abs (v - n) < 0.22f)
        v = n;
    position = target = v;
    velocity = 0.0f;
    if (v == n && static_cast<int> (n) != place)
    {
        place = static_cast<int> (n);
        if (onPlace)
            onPlace (place);
    }
    repaint();
    if (onTravel)
        onTravel (position);
}

void DetentLever::springTo (int newPlace)
{
    place = newPlace;
    target = static_cast<float> (newPlace);
    startTimerHz (60);
}

void DetentLever::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f || std::isnan (wheel.deltaY))
        return;
    const auto d = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    const auto old = place;
    springTo (juce::jlimit (0, std::max (places - 1, 0), d < 0.0f ? place + 1 : place - 1));
    if (place != old && onPlace)
        onPlace (place);
}

void DetentLever::timerCallback()
{
    if (stepSpring (position, velocity, target, stiffness, damping, 1.0f / 60.0f))
        stopTimer();
    repaint();
    if (onTravel)
        onTravel (position);
}
} // namespace kestruneamp::face
