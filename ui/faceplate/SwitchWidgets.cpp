#include "SwitchWidgets.h"

#include "tables/Palette.h"

#include "kit/FaceplateTypeface.h"
#include "kit/PopupClick.h"
#include "kit/TrackedText.h"

#include <cmath>

namespace kestruneamp
{
namespace
{

juce::Font font (float height)
{
    return setFaceplateFont (loadFaceplateTypeface(), height);
}
} // namespace

void VSwitch::mouseDown (const juce::MouseEvent& e)
{
    const auto zones = labels.size();
    const auto length = static_cast<float> (horizontal ? getWidth() : getHeight());
    if (zones == 0 || length <= 0.0f)
        return;
    const auto along = horizontal ? e.position.x : e.position.y;
    const auto zone = juce::jlimit (0, zones - 1, static_cast<int> (along / (length / static_cast<float> (zones))));
    if (zone == index)
        return;
    index = zone;
    repaint();
    if (onChange)
        onChange (index);
}

void VSwitch::paint (juce::Graphics& g)
{
    const auto zones = labels.size();
    if (zones == 0)
        return;
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto cell = (horizontal ? w : h) / static_cast<float> (zones);

    if (horizontal)
    {
        const auto ty = showLabels ? 1.0f : h / 2.0f - 6.0f;
        g.setColour (theme::bezel);
        g.fillRoundedRectangle (2.0f, ty, w - 4.0f, 12.0f, 5.0f);
        g.setColour (theme::hair2);
        g.drawRoundedRectangle (2.5f, ty + 0.5f, std::max (w - 5.0f, 0.0f), 11.0f, 5.0f, 1.0f);
        for (int i = 0; i < zones; ++i)
            g.fillRect ((static_cast<float> (i) + 0.5f) * cell - 0.5f, ty + 4.0f, 1.0f, 4.0f);
        g.setColour (colour);
        g.fillRoundedRectangle ((static_cast<float> (index) + 0.5f) * cell - 6.0f, ty + 1.5f, 12.0f, 9.0f, 3.5f);
        if (showLabels)
            for (int i = 0; i < zones; ++i)
            {
                g.setColour (i == index ? colour : theme::txDim);
                drawTrackedText (g, labels[i], font (11.0f), juce::Justification::centred,
                                 { static_cast<float> (i) * cell, ty + 13.0f, cell, h - ty - 13.0f }, 0.06f);
            }
        return;
    }

    g.setColour (theme::bezel);
    g.fillRoundedRectangle (1.0f, 2.0f, 12.0f, h - 4.0f, 5.0f);
    g.setColour (theme::hair2);
    g.drawRoundedRectangle (1.5f, 2.5f, 11.0f, std::max (h - 5.0f, 0.0f), 5.0f, 1.0f);
    for (int i = 0; i < zones; ++i)
        g.fillRect (5.0f, (static_cast<float> (i) + 0.5f) * cell - 0.5f, 4.0f, 1.0f);
    g.setColour (colour);
    g.fillRoundedRectangle (2.5f, (static_cast<float> (index) + 0.5f) * cell - 6.0f, 9.0f, 12.0f, 3.5f);
    for (int i = 0; i < zones; ++i)
    {
        g.setColour (i == index ? colour : theme::txDim);
        drawTrackedText (g, labels[i], font (12.0f), juce::Justification::centredLeft,
                         { 20.0f, static_cast<float> (i) * cell, w - 20.0f, cell }, 0.08f);
    }
}

LatchKey::LatchKey (juce::String captionText) : caption (std::move (captionText))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
}

int LatchKey::segmentWidth() const
{
    return choiceText.isEmpty() ? 0 : juce::roundToInt (std::max (1.0f, choiceWidth) + 29.0f);
}

void LatchKey::mouseMove (const juce::MouseEvent& e)
{
    const auto z = segmentWidth();
    const auto hovered = z > 0 && isMouseOver() && juce::roundToInt (e.position.x) >= getWidth() - z;
    if (hovered != choiceHovered)
    {
        choiceHovered = hovered;
        repaint();
    }
}

void LatchKey::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
    {
        if (onPopup)
            onPopup();
        return;
    }
    const auto z = segmentWidth();
    const auto onSegment = z > 0 && e.position.x >= static_cast<float> (getWidth() - z);
    if (const auto& callback = onSegment ? onChoice : onClick)
        callback();
}

juce::String LatchKey::getTooltip()
{
    if (choiceHovered && choiceTooltip.isNotEmpty())
        return choiceTooltip;
    return juce::SettableTooltipClient::getTooltip();
}

void LatchKey::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto over = isMouseOver();
    const auto bodyY = (h - 24.0f) / 2.0f + 0.5f;
    const auto bw = std::max (w - 1.0f, 0.0f);
    const juce::Rectangle<float> body { 0.5f, bodyY, bw, 23.0f };

    g.setColour (theme::panel.withAlpha (static_cast<juce::uint8> (0xd9)));
    g.fillRoundedRectangle (body, 11.5f);
    if (latched)
        g.setColour (theme::orange);
    else
        g.setColour (over ? theme::violet.withAlpha (static_cast<juce::uint8> (0x99)) : theme::hair2);
    g.drawRoundedRectangle (body, 11.5f, latched ? 1.2f : 1.0f);

    auto remaining = bw;
    if (choiceText.isNotEmpty())
    {
        const auto zw = std::min (bw, std::max (1.0f, choiceWidth) + 29.0f);
        const auto zx = 0.5f + bw - zw;
        g.setColour (latched ? theme::orange.withAlpha (static_cast<juce::uint8> (0x99)) : theme::hair2);
        g.fillRect (std::round (zx), bodyY + 5.0f, 1.0f, 13.0f);

        const auto room = std::max (zw - 18.0f, 0.0f);
        const auto aw = std::min (room, 7.0f);
        const auto ax = zx + 8.0f + room - aw + (aw - 7.0f) / 2.0f;
        juce::Path arrow;
        arrow.addTriangle (ax, bodyY + 9.5f, ax + 7.0f, bodyY + 9.5f, ax + 3.5f, bodyY + 13.5f);
        g.setColour (latched ? theme::orange.withAlpha (static_cast<juce::uint8> (0xb2)) : theme::txFaint);
        g.fillPath (arrow);

        g.setColour (latched ? theme::orange : choiceHovered ? theme::tx
                                                             : theme::txDim);
        drawTrackedText (g, choiceText, font (13.0f), juce::Justification::centred,
                         { zx + 8.0f, bodyY, std::max (room - aw - 4.0f, 0.0f), 23.0f }, 0.06f);
        remaining = bw - zw;
    }

    const auto rest = std::max (remaining - 20.0f, 0.0f);
    const auto ls = std::min (rest, 12.0f);
    const auto lx = 0.5f + 10.0f + (ls - 6.0f) / 2.0f;
    const auto ly = bodyY + 8.5f;
    if (latched)
    {
        g.setColour (theme::orange);
        g.fillEllipse (lx, ly, 6.0f, 6.0f);
    }
    else
    {
        g.setColour (theme::txFaint);
        g.drawEllipse (lx + 0.5f, ly + 0.5f, 5.0f, 5.0f, 1.0f);
    }

    g.setColour (latched ? theme::orange : over && ! choiceHovered ? theme::tx
                                                                   : theme::txDim);
    drawTrackedText (g, caption.toUpperCase(), font (13.0f), juce::Justification::centred,
                     { 0.5f + 10.0f + ls, bodyY, std::max (rest - ls, 0.0f), 23.0f }, 0.1f);
}

void ZoneSwitch::attach (juce::RangedAudioParameter& p)
{
    parameter = &p;
    attachment = std::make_unique<juce::ParameterAttachment> (p, [this] (float value) {
        const auto now = value > 0.5f;
        if (now == on)
            return;
        on = now;
        repaint();
        if (onToggle)
            onToggle (on);
    });
    attachment->sendInitialUpdate();
}

void ZoneSwitch::toggle()
{
    if (attachment != nullptr)
    {
        const auto current = parameter != nullptr ? parameter->getValue() > 0.5f : on;
        attachment->setValueAsCompleteGesture (current ? 0.0f : 1.0f);
        return;
    }
    on = ! on;
    repaint();
    if (onToggle)
        onToggle (on);
}

void ZoneSwitch::mouseDown (const juce::MouseEvent& e)
{
    if (! isPopupClick (e))
        toggle();
}

void ZoneSwitch::paint (juce::Graphics& g)
{
    const auto bw = std::max (static_cast<float> (getWidth()) - 1.0f, 0.0f);
    const auto bh = std::max (static_cast<float> (getHeight()) - 1.0f, 0.0f);
    const auto r = bh / 2.0f;
    const juce::Rectangle<float> pill { 0.5f, 0.5f, bw, bh };
    g.setColour (juce::Colour (0xff26262fu));
    g.fillRoundedRectangle (pill, r);
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xd9)));
    g.drawRoundedRectangle (pill, r, 1.2f);
    const auto d = bh - 4.0f;
    g.setColour (on ? juce::Colours::white : juce::Colour (0xff8a8a96u));
    g.fillEllipse (on ? bw + 0.5f - d - 2.0f : 2.5f, r + 0.5f - d / 2.0f, d, d);
}
} // namespace kestruneamp
