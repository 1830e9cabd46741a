#include "ChannelLever.h"

#include "FaceDrawing.h"
#include "Gestures.h"
#include "Lettering.h"
#include "Readout.h"
#include "chrome/AppFont.h"
#include "tables/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::cindral
{
ChannelLever::ChannelLever (const face::Ink& letteringInk, juce::StringArray channelNames, const std::vector<float>& stopsY,
                            const std::vector<juce::Point<float>>& wordCentres, float handleX, juce::Point<float> corner)
    : face::DetentLever (channelNames.size()), ink (letteringInk), names (std::move (channelNames)), leverX (handleX - corner.x)
{
    for (const auto y : stopsY)
        stops.push_back (y - corner.y);
    for (const auto& p : wordCentres)
        wordPositions.push_back (p - corner);
}

ChannelLever::~ChannelLever() = default;

float ChannelLever::travelFor (float p) const
{
    const auto n = static_cast<int> (stops.size());
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return stops.front();
    p = juce::jlimit (0.0f, static_cast<float> (n - 1), p);
    const auto i = std::min (static_cast<int> (std::floor (p)), n - 2);
    const auto a = stops[static_cast<size_t> (i)], b = stops[static_cast<size_t> (i + 1)];
    return a + (b - a) * (p - static_cast<float> (i));
}

float ChannelLever::placeAt (float y) const
{
    const auto n = static_cast<int> (stops.size());
    if (n < 2 || y <= stops.front())
        return 0.0f;
    for (int i = 0; i + 1 < n; ++i)
    {
        const auto a = stops[static_cast<size_t> (i)], b = stops[static_cast<size_t> (i + 1)];
        if (y <= b)
            return b > a ? static_cast<float> (i) + (y - a) / (b - a) : static_cast<float> (i + 1);
    }
    return static_cast<float> (n - 1);
}

void ChannelLever::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void ChannelLever::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void ChannelLever::mouseDown (const juce::MouseEvent& e)
{
    if (face::tookPopup (*this, e, {})) // the lever has no menu; the click goes on to the face
        return;
    stopTimer();
    dragging = true;
    const auto handleY = travelFor (position);
    const auto onHandle = e.position.x >= leverX - 22.0f && e.position.x < leverX + 22.0f && e.position.y >= handleY - 14.0f
                          && e.position.y < handleY + 14.0f;
    grabOffset = onHandle ? handleY - e.position.y : 0.0f;
}

void ChannelLever::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging && e.mouseWasDraggedSinceMouseDown())
        dragTo (e.position.y);
}

void ChannelLever::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const auto v = e.mouseWasDraggedSinceMouseDown() ? position : placeAt (e.mouseDownPosition.y + grabOffset);
    dragging = false;
    const auto old = place;
    springTo (juce::jlimit (0, std::max (places - 1, 0), static_cast<int> (std::nearbyint (v))));
    if (place != old && onPlace)
        onPlace (place);
    if (onRelease)
        onRelease();
}

void ChannelLever::paint (juce::Graphics& g)
{
    const auto font = face::kernedFont (height, 0.04f);
    const auto current = static_cast<int> (std::nearbyint (position));
    const auto count = std::min (names.size(), static_cast<int> (wordPositions.size()));
    for (int i = 0; i < count; ++i)
    {
        const auto word = wordPositions[static_cast<size_t> (i)];
        const auto textWidth = wendmark::appkit::textWidth (font, names[i]);
        const auto box = std::max (textWidth + 2.0f, labelWidth);
        const auto colour = i == current ? ink.text
                                         : ink.text.withAlpha (static_cast<juce::uint8> (face::nearest (std::max (ink.leastAlpha, 0.45f) * 255.0f)));
        const juce::Graphics::ScopedSaveState saved (g);
        if (textWidth + 2.0f > labelWidth)
        {
            const auto k = labelWidth / (textWidth + 2.0f);
            g.addTransform (juce::AffineTransform::scale (k, 1.0f).translated ((1.0f - k) * word.x, 0.0f));
        }
        drawLettering (g, ink, names[i], colour, { word.x - box / 2.0f, word.y - 15.0f }, { box, 30.0f }, height);
    }

    const auto x = leverX;
    const auto y = travelFor (position);
    g.setColour (juce::Colour (0x73000000u));
    g.fillRoundedRectangle (x - 22.0f, y - 11.5f, 44.0f, 28.0f, 6.0f);
    g.setColour (juce::Colour (0xff22222eu));
    g.fillRoundedRectangle (x - 22.0f, y - 14.0f, 44.0f, 28.0f, 6.0f);
    g.setColour (juce::Colour (0xff8b6cffu));
    g.drawRoundedRectangle (x - 21.1f, y - 13.1f, 42.2f, 26.2f, 6.0f, 1.8f);
    g.setColour (theme::orange);
    g.fillRoundedRectangle (x - 13.0f, y - 1.3f, 26.0f, 2.6f, 1.3f);
    if (isMouseOver() && glowColour.getAlpha() > 0)
    {
        juce::Path outline;
        outline.addRoundedRectangle (x - 23.5f, y - 15.5f, 47.0f, 31.0f, 7.0f);
        face::strokeOutline (g, outline, glowColour);
    }
}
} // namespace kestruneamp::cindral
