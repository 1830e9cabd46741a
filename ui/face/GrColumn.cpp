#include "GrColumn.h"

#include "tables/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::cindral
{
GrColumn::GrColumn (std::function<float()> reduction) : source (std::move (reduction))
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

GrColumn::~GrColumn()
{
    stopTimer();
}

void GrColumn::timerCallback()
{
    const auto v = juce::jlimit (-24.0f, 0.0f, source ? source() : 0.0f);
    if (std::abs (v - value) > 0.05f)
    {
        value = v;
        repaint();
    }
}

float GrColumn::litShare() const
{
    return std::max (0.0f, std::min (value / -24.0f, 1.0f));
}

void GrColumn::paint (juce::Graphics& g)
{
    const auto f = litShare();
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const juce::Colour lit (0xff8b6cffu);
    if (pill)
    {
        g.setColour (juce::Colour (0xff020205u));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);
        g.setColour (juce::Colour (0x24ffffffu));
        g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), h / 2.0f, 1.0f);
        const auto len = (w - 4.0f) * f;
        if (len < 0.5f)
            return;
        g.setColour (lit);
        g.fillRoundedRectangle (2.0f, 2.0f, len, h - 4.0f, (h - 4.0f) / 2.0f);
        g.setColour (theme::orange);
        g.fillRect (len + 1.0f, 1.0f, 2.0f, h - 2.0f);
        return;
    }
    const auto lh = h * f;
    if (lh < 0.5f)
        return;
    g.setColour (lit);
    g.fillRoundedRectangle (0.0f, 0.0f, w, lh, 2.0f);
    g.setColour (theme::orange);
    g.fillRect (-1.0f, lh - 1.0f, w + 2.0f, 2.0f);
}
} // namespace kestruneamp::cindral
