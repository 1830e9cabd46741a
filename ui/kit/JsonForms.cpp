#include "JsonForms.h"

namespace kestruneamp::face
{
namespace
{
juce::var widened (float value)
{
    return static_cast<double> (value);
}
} // namespace

juce::var rectJson (juce::Rectangle<float> box)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("x", widened (box.getX()));
    object->setProperty ("y", widened (box.getY()));
    object->setProperty ("w", widened (box.getWidth()));
    object->setProperty ("h", widened (box.getHeight()));
    return object;
}

juce::var pointJson (juce::Point<float> point)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("x", widened (point.x));
    object->setProperty ("y", widened (point.y));
    return object;
}

juce::var rectTripleJson (const std::array<juce::Rectangle<float>, 3>& boxes)
{
    return juce::Array<juce::var> { rectJson (boxes[0]), rectJson (boxes[1]), rectJson (boxes[2]) };
}

juce::var colourJson (std::uint32_t argb)
{
    static constexpr char digits[] = "0123456789abcdef";
    char text[10] = { '#' };
    // Red, green, blue, then alpha: the ARGB word's bytes from bit 16 down, then its top byte.
    const int shifts[] = { 16, 8, 0, 24 };
    for (int i = 0; i < 4; ++i)
    {
        const auto byte = (argb >> shifts[i]) & 0xffu;
        text[1 + 2 * i] = digits[byte >> 4];
        text[2 + 2 * i] = digits[byte & 0xfu];
    }
    return juce::String (text, 9);
}

juce::var ringJson (std::pair<float, float> radii, float width)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("inner", widened (radii.first));
    object->setProperty ("outer", widened (radii.second));
    object->setProperty ("width", widened (width));
    return object;
}
} // namespace kestruneamp::face
