#include "DragRuler.h"

#include "kit/FaceplateTypeface.h"
#include "kit/NumberText.h"
#include "kit/TrackedText.h"

#include <algorithm>

namespace kestruneamp
{
DragRuler::DragRuler() { setInterceptsMouseClicks (false, false); }

DragRuler::~DragRuler() { stopTimer(); }

void DragRuler::visibilityChanged()
{
    if (isVisible())
        startTimerHz (30);
    else
        stopTimer();
}

juce::String DragRuler::labelFor (float value) const
{
    if (decimalLabels != 0)
        return fixedText (value, 1);
    const int whole = static_cast<int> (value);
    return (value > 0.0f ? "+" : "") + juce::String (whole);
}

void DragRuler::paint (juce::Graphics& g)
{
    if (! position)
        return;
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    g.setColour (juce::Colour (0xff111119u).withAlpha (static_cast<juce::uint8> (0xe0)));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    g.setColour (juce::Colour (0xff9778ffu).withAlpha (static_cast<juce::uint8> (0x3d)));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 5.0f, 1.0f);

    const juce::Rectangle<float> r { 2.0f, 2.0f, std::max (0.0f, w - 4.0f), std::max (0.0f, h - 4.0f) };
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 10.5f);
    for (const auto& tick : ticks)
    {
        const float y = position (r, tick.value);
        const float length = tick.major ? 7.0f : 4.5f;
        const float x = leftSide ? 2.0f : w - 2.0f - length;
        g.setColour (juce::Colour (tick.major ? 0x73ffffffu : 0x47ffffffu));
        g.fillRect (x, y - 1.0f, length, 2.0f);
        if (! tick.major)
            continue;
        g.setColour (juce::Colour (0x80ffffffu));
        const auto box = leftSide ? juce::Rectangle<float> (12.0f, y - 6.0f, r.getWidth() - 14.0f, 12.0f)
                                  : juce::Rectangle<float> (4.0f, y - 6.0f, r.getWidth() - 14.0f, 12.0f);
        drawTrackedText (g, labelFor (tick.value), font,
                         leftSide ? juce::Justification::centredLeft : juce::Justification::centredRight, box, 0.04f);
    }
    if (currentValue)
    {
        g.setColour (juce::Colour (markerColour));
        g.fillRect (2.0f, position (r, currentValue()) - 1.0f, r.getWidth(), 2.0f);
    }
}
} // namespace kestruneamp
