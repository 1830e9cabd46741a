#include "ComponentImage.h"

#include <cmath>

namespace kestrune::testing
{
juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

juce::Image paintComponent (juce::Component& component, float scale)
{
    auto image = blankImage (juce::roundToInt (static_cast<float> (component.getWidth()) * scale),
                             juce::roundToInt (static_cast<float> (component.getHeight()) * scale));
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}
} // namespace kestrune::testing
