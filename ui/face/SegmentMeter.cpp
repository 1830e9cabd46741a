#include "SegmentMeter.h"

#include "FaceDrawing.h"
#include "tables/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
SegmentMeter::SegmentMeter (std::function<float()> levelSource) : source (std::move (levelSource))
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

SegmentMeter::~SegmentMeter()
{
    stopTimer();
}

juce::Colour SegmentMeter::segmentColour (float f)
{
    if (f > 0.94f)
        return juce::Colour (0xffff4646u);
    return f > 0.8f ? theme::orange : theme::violet;
}

float SegmentMeter::sideMargin (float width)
{
    return width >= 36.0f ? 12.0f : 0.2f * width;
}

void SegmentMeter::timerCallback()
{
    const auto v = source ? source() : -90.0f;
    const auto newLevel = std::max (level - 1.3f, v);
    if (std::abs (newLevel - level) > 0.05f)
    {
        level = newLevel;
        repaint();
    }
}

void SegmentMeter::paint (juce::Graphics& g)
{
    const auto fill = juce::jlimit (0.0f, 1.0f, (level + 60.0f) / 66.0f);
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    if (segments <= 0)
    {
        const auto margin = sideMargin (width);
        const auto barWidth = std::max (width - 2.0f * margin, 0.0f);
        const auto H = std::max (height - 28.0f, 0.0f);
        const auto pitch = H / 26.0f;
        for (int i = 1; i <= 26; ++i)
        {
            const auto f = (static_cast<float> (i) - 0.5f) / 26.0f;
            const auto colour = segmentColour (f);
            g.setColour (fill >= f ? colour : colour.withAlpha (static_cast<juce::uint8> (0x1a)));
            g.fillRoundedRectangle (margin, H + 14.0f + 1.5f - static_cast<float> (i) * pitch, barWidth, pitch - 3.0f, 1.5f);
        }
        return;
    }

    const auto n = static_cast<float> (segments);
    for (int k = 0; k < segments && fill > static_cast<float> (k) / n; ++k)
    {
        const auto colour = segmentColour (static_cast<float> (k + 1) / n);
        juce::Path dot;
        dot.addEllipse (juce::Rectangle<float> (dotSize, dotSize)
                            .withCentre ({ width / 2.0f, height - (static_cast<float> (k) + 0.5f) * height / n }));
        glowAround (g, dot, colour, std::max (1, nearest (0.6f * dotSize)));
        g.setColour (colour);
        g.fillPath (dot);
    }
}
} // namespace kestruneamp::face
