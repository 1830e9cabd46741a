#include "FaceLayout.h"

#include "kit/EvenRounding.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
juce::Rectangle<int> roundedBounds (juce::Rectangle<float> area)
{
    return { roundHalfEven (area.getX()), roundHalfEven (area.getY()), roundHalfEven (area.getWidth()),
             roundHalfEven (area.getHeight()) };
}

juce::Rectangle<int> holeKeyBounds (const Places& places, int hole)
{
    const int index = std::clamp (hole, 0, static_cast<int> (places.holes.size()) - 1);
    const auto area = index == 0   ? places.undo
                      : index == 1 ? places.redo
                                   : places.registers[static_cast<size_t> (index - 2)];
    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
        return roundedBounds (area);

    const auto centre = places.holes[static_cast<size_t> (index)];
    const float side = places.holeKeySize;
    return { roundHalfEven (centre.x - side / 2.0f), roundHalfEven (centre.y - side / 2.0f), roundHalfEven (side),
             roundHalfEven (side) };
}

juce::Rectangle<int> filterKeyBounds (const Places& places, int key)
{
    const auto centre = places.keys[static_cast<size_t> (std::clamp (key, 0, 1))];
    const float width = places.keyWidth > 0.0f ? places.keyWidth : places.keySize;
    const float height = places.keyHeight > 0.0f ? places.keyHeight : places.keySize;
    return { roundHalfEven (centre.x - width / 2.0f), roundHalfEven (centre.y - height / 2.0f), roundHalfEven (width),
             roundHalfEven (height) };
}

juce::AffineTransform doorTransform (juce::Rectangle<float> door, float angle)
{
    if (angle == 0.0f)
        return {};
    return juce::AffineTransform::rotation (angle, door.getX() + door.getWidth() / 2.0f, door.getY() + door.getHeight() / 2.0f);
}

juce::Rectangle<int> emblemBounds (const std::vector<juce::Point<float>>& outline)
{
    if (outline.empty())
        return {};

    juce::Path path;
    path.startNewSubPath (outline.front());
    for (size_t i = 1; i < outline.size(); ++i)
        path.lineTo (outline[i]);
    path.closeSubPath();

    const auto box = path.getBounds().expanded (6.0f);
    const int left = static_cast<int> (std::floor (box.getX()));
    const int top = static_cast<int> (std::floor (box.getY()));
    const int right = static_cast<int> (std::ceil (box.getRight()));
    const int bottom = static_cast<int> (std::ceil (box.getBottom()));
    return { left, top, right - left, bottom - top };
}

juce::Colour inkStatusColour (const Ink& ink)
{
    const float share = std::max (ink.leastAlpha, 0.85f);
    const auto alpha = share >= 1.0f ? 255 : roundHalfEven (255.0 * static_cast<double> (share));
    return ink.text.withAlpha (static_cast<juce::uint8> (alpha));
}

juce::Colour statusColourOf (const Places& places, const Ink& ink)
{
    return places.statusColour.getAlpha() == 0 ? inkStatusColour (ink) : places.statusColour;
}

juce::String limiterDoorValue (const Places& places)
{
    return places.limiterDoorText != nullptr ? juce::String::fromUTF8 (places.limiterDoorText) : juce::String();
}
} // namespace kestruneamp::face
