#include "CabinetSlots.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
float CabinetSlots::slotX (int index) const
{
    const float track = static_cast<float> (std::max (getWidth() - 12, 0));
    if (count < 2)
        return 6.0f + track / 2.0f;
    return 6.0f + track * static_cast<float> (index) / static_cast<float> (count - 1);
}

int CabinetSlots::slotAt (float x) const
{
    if (getWidth() <= 12 || count < 2)
        return 0;
    const double at = static_cast<double> (count - 1) * (static_cast<double> (x) - 6.0) / static_cast<double> (getWidth() - 12);
    const auto nearest = static_cast<int> (std::nearbyint (at)); // the default rounding mode: halves to even
    return std::clamp (nearest, 0, count - 1);
}

void CabinetSlots::syncSelected()
{
    if (hovered >= 0 || ! current)
        return;
    const int next = current();
    if (next != selected)
    {
        selected = next;
        repaint();
    }
}

void CabinetSlots::reach (float x)
{
    const int slot = slotAt (x);
    if (slot == hovered)
        return;
    hovered = slot;
    repaint();
    if (onPreview)
        onPreview (slot);
}

void CabinetSlots::mouseUp (const juce::MouseEvent&)
{
    if (hovered < 0)
        return;
    const int slot = hovered;
    selected = slot;
    hovered = -1;
    repaint();
    if (onCommit)
        onCommit (slot);
}

void CabinetSlots::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const float track = std::max (w - 12.0f, 0.0f);

    g.setColour (juce::Colour (0x3d9778ffu));
    g.fillRoundedRectangle (6.0f, h / 2.0f - 1.0f, track, 2.0f, 1.0f);

    const int marked = hovered >= 0 ? hovered : selected;
    for (int i = 0; i < count; ++i)
    {
        const bool isMarked = i == marked;
        const float tick = isMarked ? 9.0f : 6.0f;
        g.setColour (isMarked ? juce::Colour (0xffff8a3du) : juce::Colour (0xff6f6b86u).withAlpha (static_cast<juce::uint8> (0xb2)));
        g.fillRect (slotX (i) - 0.5f, (h - tick) / 2.0f, 1.0f, tick);
    }

    if (marked < 0 || marked >= count)
        return;
    const float x = slotX (marked);
    g.setColour (juce::Colour (0xff15151fu));
    g.fillRoundedRectangle (x - 4.0f, h / 2.0f - 7.0f, 8.0f, 14.0f, 2.0f);

    auto outline = juce::Colour (0xffff8a3du);
    if (isMouseOver())
    {
        // Each channel a fifth of the way to white, truncated; alpha kept.
        const auto lift = [] (juce::uint8 c) { return static_cast<juce::uint8> (c + (255 - c) * 0.2f); };
        outline = juce::Colour (lift (outline.getRed()), lift (outline.getGreen()), lift (outline.getBlue()), outline.getAlpha());
    }
    g.setColour (outline);
    g.drawRoundedRectangle (x - 4.0f, h / 2.0f - 7.0f, 8.0f, 14.0f, 2.0f, 1.4f);
}
} // namespace kestruneamp
