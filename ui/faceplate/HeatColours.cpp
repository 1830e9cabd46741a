#include "HeatColours.h"

#include "tables/Palette.h"

#include <array>

namespace kestruneamp
{
const juce::ColourGradient& buildHeatGradient()
{
    static const juce::ColourGradient gradient = [] {
        juce::ColourGradient built;
        built.addColour (0.0, juce::Colour (0xff4d7cf0u));
        built.addColour (0.45, theme::violet);
        built.addColour (0.8, theme::orange);
        built.addColour (1.0, juce::Colour (0xffff3b30u));
        return built;
    }();
    return gradient;
}

juce::Colour heatGradientColour (float position)
{
    // The framework's own interpolation between the stops around the position.
    return buildHeatGradient().getColourAtPosition (juce::jlimit (0.0, 1.0, static_cast<double> (position)));
}

juce::Colour heatColour (int level)
{
    static const std::array<juce::Colour, 5> levels { heatGradientColour (0.0f), heatGradientColour (0.25f),
                                                      heatGradientColour (0.5f), heatGradientColour (0.75f),
                                                      heatGradientColour (1.0f) };
    return levels[static_cast<size_t> (juce::jlimit (0, 4, level))];
}
} // namespace kestruneamp
