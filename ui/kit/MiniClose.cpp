#include "MiniClose.h"

#include <cmath>

namespace kestruneamp
{
MiniClose::MiniClose() : juce::Button ("close")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void MiniClose::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    const auto e = 0.24f * std::min (w, h);

    juce::Path cross;
    cross.startNewSubPath (cx - e, cy - e);
    cross.lineTo (cx + e, cy + e);
    cross.startNewSubPath (cx + e, cy - e);
    cross.lineTo (cx - e, cy + e);

    // At rest the cross is drawn at 60 % of the colour's alpha.
    const auto factor = highlighted || down ? 1.0f : 0.6f;
    const auto alpha = std::min (255.0f, std::round (static_cast<float> (colour.getAlpha()) * factor));
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (alpha)));
    g.strokePath (cross, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace kestruneamp
