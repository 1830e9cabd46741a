#include "Legend.h"

#include "FaceClock.h"
#include "FaceDrawing.h"
#include "Gestures.h"
#include "Lettering.h"
#include "chrome/AppFont.h"
#include "tables/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
Legend::Legend (float fontHeight) : height (fontHeight)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Legend::~Legend() = default;

void Legend::mouseEnter (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (true);
}

void Legend::mouseExit (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (false);
}

void Legend::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    lastY = e.getScreenY();
    popupPress = tookPopup (*this, e, onPopup);
}

void Legend::mouseDrag (const juce::MouseEvent& e)
{
    if (! onDrag || popupPress)
        return;
    const auto screenY = e.getScreenY();
    if (! dragging)
    {
        if (std::abs (nearest (e.position.y - e.mouseDownPosition.y)) < 4)
            return;
        dragging = true;
        lastY = screenY;
        if (onDragStart)
            onDragStart();
    }
    if (screenY != lastY)
    {
        onDrag (static_cast<float> (lastY - screenY));
        lastY = screenY;
    }
}

void Legend::mouseUp (const juce::MouseEvent& e)
{
    if (popupPress)
        popupPress = false; // the press went to the menu; its release clicks nothing
    else if (dragging)
    {
        dragging = false;
        if (onDragEnd)
            onDragEnd();
    }
    else if (onClick && getLocalBounds().toFloat().contains (e.position))
        onClick();
    repaint();
}

void Legend::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (onDoubleClick && ! isPopupClick (e))
        onDoubleClick();
}

void Legend::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! onDrag || juce::approximatelyEqual (wheel.deltaY, 0.0f))
    {
        Component::mouseWheelMove (e, wheel);
        return;
    }
    wholeGesture (onDragStart, onDragEnd, [this, &wheel] { onDrag (wheel.deltaY * 40.0f * (wheel.isReversed ? -1.0f : 1.0f)); });
}

Legend::Layout Legend::measure() const
{
    Layout layout;
    layout.first = upperCase ? text.toUpperCase() : text;
    layout.second = upperCase ? valueText.toUpperCase() : valueText;
    layout.firstFont = kernedFont (height, 0.08f);
    layout.secondFont = kernedFont (height, 0.03f);
    layout.firstWidth = wendmark::appkit::textWidth (layout.firstFont, layout.first);
    layout.secondWidth = wendmark::appkit::textWidth (layout.secondFont, layout.second);
    layout.gap = layout.firstWidth > 0.0f && layout.secondWidth > 0.0f ? 14.0f : 0.0f;
    layout.total = layout.firstWidth + layout.gap + layout.secondWidth + (lamp ? 16.0f : 0.0f);
    return layout;
}

void Legend::flash()
{
    flashUntil = faceMilliseconds() + 110.0;
    repaint();
    flashEnd.after (120, [this] { repaint(); });
}

juce::Colour Legend::mainColour (juce::Colour colour, bool hovered, double now) const
{
    if (flashUntil > now)
        return colour.interpolatedWith (juce::Colours::white, 0.85f);
    if (! hovered)
        return colour;
    const auto plain = edgeBelow.getAlpha() == 0;
    const auto shade = [plain] (juce::uint8 c) {
        const auto v = plain ? 255.0f - 0.6666667f * (255.0f - static_cast<float> (c)) : 0.625f * static_cast<float> (c);
        return static_cast<juce::uint8> (v);
    };
    return juce::Colour (shade (colour.getRed()), shade (colour.getGreen()), shade (colour.getBlue()), colour.getAlpha());
}

void Legend::drawText (juce::Graphics& g, const juce::String& t, const juce::Font& font, juce::Colour main, bool hovered,
                       float x, float segment, float rowHeight) const
{
    const juce::Rectangle<float> box (x - 2.0f, 0.0f, std::max (segment + 4.0f, 0.0f), std::max (rowHeight, 0.0f));
    const auto share = static_cast<float> (main.getAlpha()) / 255.0f;
    if (shadow.getAlpha() > 0)
        drawHalo (g, t, font, box, scaledAlpha (shadow, share));
    if (edgeAbove.getAlpha() > 0)
    {
        g.setColour (scaledAlpha (edgeAbove, share));
        drawOutlinedText (g, t, font, box.translated (0.0f, -1.0f), weight);
    }
    if (edgeBelow.getAlpha() > 0)
    {
        g.setColour (scaledAlpha (hovered ? scaledAlpha (edgeBelow, 1.6f) : edgeBelow, share));
        drawOutlinedText (g, t, font, box.translated (0.0f, 1.0f), weight);
    }
    g.setColour (main);
    drawOutlinedText (g, t, font, box, weight);
}

void Legend::paint (juce::Graphics& g)
{
    const auto hovered = isMouseOverOrDragging();
    const auto now = faceMilliseconds();
    const auto layout = measure();
    const juce::Graphics::ScopedSaveState saved (g);
    const auto width = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());

    if (squeeze && layout.total > width && layout.total > 0.0f)
    {
        const auto k = width / layout.total;
        const auto x0 = alignLeft ? 0.0f : width / 2.0f;
        g.addTransform (juce::AffineTransform::scale (k, 1.0f).translated ((1.0f - k) * x0, 0.0f));
    }

    auto x = alignLeft ? 0.0f : (width - layout.total) / 2.0f;
    auto available = alignLeft ? std::max (layout.total, 0.0f) : layout.total;

    if (layout.firstWidth > 0.0f)
    {
        const auto seg = std::min (available, layout.firstWidth);
        drawText (g, layout.first, layout.firstFont, mainColour (textColour, hovered, now), hovered, x, seg, H);
        const auto advance = seg + std::min (available - seg, layout.gap);
        x += advance;
        available -= advance;
    }
    if (layout.secondWidth > 0.0f)
    {
        const auto seg = std::min (available, layout.secondWidth);
        drawText (g, layout.second, layout.secondFont, mainColour (valueColour, hovered, now), hovered, x, seg, H);
        x += std::min (available, layout.secondWidth);
    }
    if (lamp)
    {
        juce::Path dot;
        dot.addEllipse (x + 9.0f, H / 2.0f - 3.5f, 7.0f, 7.0f);
        glowAround (g, dot, theme::orange, 5);
        g.setColour (theme::orange);
        g.fillPath (dot);
    }
}
} // namespace kestruneamp::face
