#include "Emblem.h"

#include <cmath>

namespace kestruneamp
{
juce::Colour lightened (juce::Colour colour, float keep)
{
    const auto move = [keep] (juce::uint8 c) {
        return static_cast<juce::uint8> (std::lround (255.0f - (255.0f - static_cast<float> (c)) * keep));
    };
    return juce::Colour (move (colour.getRed()), move (colour.getGreen()), move (colour.getBlue()), colour.getAlpha());
}

void drawEmblem (juce::Graphics& g, bool lit, float cx, float cy, float diameter)
{
    const float k = diameter / 40.0f;
    const auto at = [=] (float u, float v) { return juce::Point<float> (cx + (u - 20.0f) * k, cy + (v - 20.0f) * k); };
    const auto disc = [=] (float d) { return juce::Rectangle<float> (d * k, d * k).withCentre ({ cx, cy }); };

    g.setColour (juce::Colour (0xff0b0b11));
    g.fillEllipse (disc (40.0f));

    const juce::Colour accent (0xff9778ff);
    g.setColour (lit ? lightened (accent, 0.8333333f) : accent);
    g.drawEllipse (disc (37.0f), 2.0f * k);

    const juce::Colour lilac (0xffb9a6ff);
    g.setColour (lilac);
    g.drawEllipse (disc (24.0f), 1.6f * k);

    juce::Path chevrons;
    const float points[4][6] = { { 16, 6, 20, 10, 24, 6 },
                                 { 16, 34, 20, 30, 24, 34 },
                                 { 6, 16, 10, 20, 6, 24 },
                                 { 34, 16, 30, 20, 34, 24 } };
    for (const auto& c : points)
    {
        chevrons.startNewSubPath (at (c[0], c[1]));
        chevrons.lineTo (at (c[2], c[3]));
        chevrons.lineTo (at (c[4], c[5]));
    }
    g.strokePath (chevrons, juce::PathStrokeType (2.0f * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colour (0xffff8a3d));
    g.fillEllipse (disc (7.0f));
}
} // namespace kestruneamp
