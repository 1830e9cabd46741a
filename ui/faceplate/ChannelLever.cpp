#include "ChannelLever.h"

#include "tables/Palette.h"

#include "kit/FaceplateTypeface.h"
#include "kit/PopupClick.h"
#include "kit/TrackedText.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr float nameTracking = 0.1f;
} // namespace

ChannelLever::ChannelLever (int channels) : face::DetentLever (channels < 2 ? 1 : channels)
{
    onPlace = [this] (int p) {
        if (! dragging)
            request (p);
    };
    onRelease = [this] { request (place); };
    setRepaintsOnMouseActivity (true);
}

float ChannelLever::cell() const
{
    return static_cast<float> (getHeight()) / static_cast<float> (places);
}

float ChannelLever::travelFor (float travel) const
{
    return (travel + 0.5f) * cell();
}

float ChannelLever::placeAt (float y) const
{
    if (places < 2)
        return 0.0f;
    return juce::jlimit (0.0f, static_cast<float> (places - 1), y / cell() - 0.5f);
}

void ChannelLever::request (int p)
{
    if (p != selected && onChange)
        onChange (p);
    if (selected != p && selected >= 0 && selected < places)
        springTo (selected);
}

void ChannelLever::select (const juce::StringArray& channelNames, int channel)
{
    names = channelNames;
    selected = channel;
    hoverSlot = -1;
    if (selected >= 0 && selected < places && ! dragging)
    {
        place = selected;
        target = static_cast<float> (selected);
        if (isShowing())
            startTimerHz (60);
        else
        {
            position = target;
            velocity = 0.0f;
            repaint();
            if (onTravel)
                onTravel (position);
        }
    }
    resized();
    repaint();
}

void ChannelLever::resized()
{
    slots.clear();
    const auto w = static_cast<float> (getWidth());
    const auto a = places < 2 ? 24.0f : std::min (cell(), 24.0f);
    for (int i = 0; i < places; ++i)
        slots.push_back ({ 38.0f, (static_cast<float> (i) + 0.5f) * cell() - a / 2.0f, std::max (w - 38.0f, 0.0f), a });
}

void ChannelLever::updateHover (juce::Point<float> at)
{
    auto slot = -1;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].contains (at))
        {
            slot = static_cast<int> (i);
            break;
        }
    setMouseCursor (slot >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::UpDownResizeCursor);
    if (slot != hoverSlot)
    {
        hoverSlot = slot;
        repaint();
    }
}

void ChannelLever::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
}

void ChannelLever::mouseExit (const juce::MouseEvent&)
{
    updateHover ({ -1.0f, -1.0f });
}

void ChannelLever::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
        return;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].contains (e.position))
        {
            const auto old = place;
            springTo (std::min (static_cast<int> (i), places - 1));
            if (place != old && onPlace)
                onPlace (place);
            return;
        }

    dragging = true;
    stopTimer();
    const auto handle = travelFor (position);
    grabOffset = std::abs (e.position.y - handle) < 12.0f ? handle - e.position.y : 0.0f;
    dragTo (e.position.y);
}

void ChannelLever::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragTo (e.position.y);
}

void ChannelLever::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    const auto old = place;
    springTo (juce::jlimit (0, places - 1, static_cast<int> (std::nearbyint (position))));
    if (place != old && onPlace)
        onPlace (place);
    if (onRelease)
        onRelease();
}

juce::String ChannelLever::fittedName (const juce::String& name, const juce::Font& font, float tracking, float width)
{
    auto text = name;
    while (text.length() >= 3 && trackedTextWidth (text, font, tracking) > width)
    {
        auto shorter = text.endsWith (juce::String::charToString (0x2026)) ? text.dropLastCharacters (1) : text;
        shorter = shorter.dropLastCharacters (1).trimEnd() + juce::String::charToString (0x2026);
        if (shorter.length() < 3 || shorter == text)
            break;
        text = shorter;
    }
    return text;
}

void ChannelLever::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto c = cell();

    g.setColour (theme::bezel);
    g.fillRoundedRectangle (12.0f, 2.0f, 12.0f, std::max (h - 4.0f, 0.0f), 6.0f);
    g.setColour (juce::Colour (0xff9778ffu).withAlpha (static_cast<juce::uint8> (0x73)));
    g.drawRoundedRectangle (12.5f, 2.5f, 11.0f, std::max (h - 5.0f, 0.0f), 6.0f, 1.2f);
    g.setColour (theme::hair2);
    for (int i = 0; i < places; ++i)
        g.fillRect (7.0f, (static_cast<float> (i) + 0.5f) * c - 0.5f, 22.0f, 1.0f);

    const auto font = setFaceplateFont (loadFaceplateTypeface(), 13.0f);
    const auto room = std::max (w - 56.0f, 0.0f);
    for (int i = 0; i < std::min (names.size(), places); ++i)
    {
        const auto cy = (static_cast<float> (i) + 0.5f) * c;
        if (i == place)
        {
            g.setColour (theme::orange);
            g.fillEllipse (43.0f, cy - 3.0f, 6.0f, 6.0f);
        }
        else
        {
            g.setColour (theme::txFaint);
            g.drawEllipse (43.5f, cy - 2.5f, 5.0f, 5.0f, 1.0f);
        }
        g.setColour (i == place ? theme::orange : i == hoverSlot ? theme::tx
                                                                 : theme::txDim);
        drawTrackedText (g, fittedName (names[i].toUpperCase(), font, nameTracking, room), font,
                         juce::Justification::centredLeft, { 56.0f, cy - 10.0f, room, 20.0f }, nameTracking);
    }

    const auto y0 = travelFor (position) - 6.0f;
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x73)));
    g.fillRoundedRectangle (0.0f, y0 + 1.0f, 36.0f, 14.0f, 7.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c2a38u), 0.0f, y0, juce::Colour (0xff111018u), 0.0f, y0 + 12.0f, false));
    g.fillRoundedRectangle (1.0f, y0, 34.0f, 12.0f, 6.0f);
    const auto active = dragging || (isMouseOver() && hoverSlot < 0);
    g.setColour (active ? theme::orange.withAlpha (static_cast<juce::uint8> (0xcc)) : theme::hair2);
    g.drawRoundedRectangle (1.5f, y0 + 0.5f, 33.0f, 11.0f, 6.0f, 1.0f);
    auto grip = theme::orange;
    if (active)
    {
        const auto lighten = [] (juce::uint8 v) { return static_cast<juce::uint8> (255 - (255 - v) * 10 / 13); };
        grip = juce::Colour (lighten (grip.getRed()), lighten (grip.getGreen()), lighten (grip.getBlue()), grip.getAlpha());
    }
    g.setColour (grip);
    g.fillRect (6.0f, y0 + 5.25f, 24.0f, 1.5f);
}
} // namespace kestruneamp
