#include "Dashboards.h"

namespace kestruneamp::editionart
{
namespace
{
constexpr float outlineWidth = 2.0f;

void outline (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! area.isEmpty())
        g.drawRect (area, outlineWidth);
}

// A cross of 12 units at a key hole's centre, so that a key placed off its hole shows.
void cross (juce::Graphics& g, juce::Point<float> centre)
{
    g.drawLine (centre.x - 6.0f, centre.y, centre.x + 6.0f, centre.y, 1.0f);
    g.drawLine (centre.x, centre.y - 6.0f, centre.x, centre.y + 6.0f, 1.0f);
}

// Edition B's dial under the window: pivot (119.2, 564.9), radius 36.8, a face lighter than the
// panel with eleven ticks over its 240 degree sweep.
void dial (juce::Graphics& g, juce::Colour face, juce::Colour ticks)
{
    const juce::Point<float> pivot { 119.2f, 564.9f };
    constexpr float radius = 36.8f;
    g.setColour (face);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (pivot));
    g.setColour (ticks);
    for (int i = 0; i <= 10; ++i)
    {
        const auto angle = juce::degreesToRadians (210.0f - 24.0f * static_cast<float> (i));
        const juce::Point<float> direction { std::cos (angle), -std::sin (angle) };
        g.drawLine (juce::Line<float> (pivot + direction * (radius * 0.82f), pivot + direction * (radius * 0.96f)), 1.5f);
    }
}
} // namespace

juce::Image dashboard (const face::Places& places, const DashboardStyle& style)
{
    const int width = juce::roundToInt (face::faceWidth);
    const int height = juce::roundToInt (face::faceHeight);
    juce::Image picture (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient::vertical (style.panelTop, 0.0f, style.panelBottom, face::faceHeight));
        g.fillAll();

        g.setColour (style.bezel);
        g.drawRect (style.sceneWindow.expanded (6.0f), 6.0f);
        if (style.dial)
            dial (g, style.panelTop.brighter (0.6f), style.outline);

        g.setColour (style.outline);
        outline (g, places.drive);
        g.drawEllipse (places.drive.reduced (outlineWidth), outlineWidth);
        outline (g, { places.tones.x, places.tones.y, places.tones.width, places.tones.height });
        for (int hole = 0; hole < static_cast<int> (places.holes.size()); ++hole)
        {
            outline (g, face::holeKeyBounds (places, hole).toFloat());
            cross (g, places.holes[static_cast<size_t> (hole)]);
        }
    }
    picture.clear (style.sceneWindow.getSmallestIntegerContainer());
    return picture;
}
} // namespace kestruneamp::editionart
