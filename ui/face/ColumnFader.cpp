#include "ColumnFader.h"

#include "FaceDrawing.h"
#include "Gestures.h"
#include "tables/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
ColumnFader::ColumnFader (const juce::Image* capPicture) : cap (capPicture)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

ColumnFader::~ColumnFader() = default;

void ColumnFader::setHorizontal (bool lying)
{
    horizontal = lying;
    setMouseCursor (lying ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor);
    repaint();
}

ColumnFader::Geometry ColumnFader::geometry() const
{
    Geometry g;
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    g.thickness = horizontal ? h : w;
    g.length = horizontal ? w : h;
    g.capWidth = capSize > 0.0f ? capSize : g.thickness - 8.0f;
    g.margin = 26.0f * scale;
    if (capAspect < 1.0f && isDrawablePicture (cap))
    {
        const auto b = cachedOpaqueBounds (*cap);
        g.margin = 0.5f * b.getHeight() * g.capWidth / std::max (b.getWidth(), 1.0f) * capAspect + 3.0f * scale;
    }
    g.zero = std::max (g.length - g.margin, g.margin);
    g.travel = g.zero - g.margin;
    return g;
}

void ColumnFader::store (float v)
{
    if (std::isnan (v))
        return;
    changeValue (*this, value, juce::jlimit (0.0f, 1.0f, v), onChange);
}

void ColumnFader::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void ColumnFader::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void ColumnFader::mouseDown (const juce::MouseEvent& e)
{
    if (tookPopup (*this, e, onPopup))
    {
        dragging = false;
        return;
    }
    dragging = true;
    if (onDragStart)
        onDragStart();
    const auto g = geometry();
    const auto along = horizontal ? static_cast<float> (getWidth()) - e.position.x : e.position.y;
    if (std::abs (along - (g.zero - value * g.travel)) > 16.0f && g.travel > 0.0f)
        store ((g.zero - along) / g.travel);
    dragStartValue = value;
}

void ColumnFader::mouseDrag (const juce::MouseEvent& e)
{
    const auto travel = geometry().travel;
    if (! dragging || travel <= 0.0f) // a fader without travel has no value under the pointer
        return;
    const auto d = horizontal ? -nearest (e.position.x - e.mouseDownPosition.x) : nearest (e.position.y - e.mouseDownPosition.y);
    store (dragStartValue - static_cast<float> (d) / travel);
}

void ColumnFader::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
    {
        dragging = false;
        if (onDragEnd)
            onDragEnd();
    }
    repaint();
}

void ColumnFader::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isPopupClick (e)) // the second press of a double popup click moves nothing either
        return;
    wholeGesture (onDragStart, onDragEnd, [this] { store (defaultValue); });
}

void ColumnFader::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto s = scale;
    const auto t = geo.thickness;
    const juce::Graphics::ScopedSaveState saved (g);
    if (horizontal) // the upright drawing turned a quarter: (x, y) lands at (width − y, x)
        g.addTransform (juce::AffineTransform (0.0f, -1.0f, static_cast<float> (getWidth()), 1.0f, 0.0f, 0.0f));

    g.setColour (juce::Colour (0xff020205u));
    g.fillRoundedRectangle (t / 2.0f - 3.0f * s, geo.margin - 8.0f * s, 6.0f * s, geo.travel + 16.0f * s, 3.0f * s);

    for (int i = 0; i <= ticks; ++i)
    {
        const auto y = geo.zero - static_cast<float> (i) * geo.travel / static_cast<float> (std::max (ticks, 1)) - 0.8f;
        const auto bright = i == highlightedTick;
        const auto l = (bright ? 12.0f : 7.0f) * s;
        g.setColour (theme::orange.withAlpha (static_cast<juce::uint8> (bright ? 0xf2 : 0x99)));
        g.fillRect (t - 6.0f * s - l, y, l, 1.6f);
    }

    const juce::Point<float> centre (t / 2.0f, geo.zero - value * geo.travel);
    drawCap (g, cap, centre, geo.capWidth, 0.0f, capAspect);
    if (isMouseOverOrDragging (true) || dragging)
        drawCapGlow (g, cap, glowColour, centre, geo.capWidth, 0.0f, capAspect);
}
} // namespace kestruneamp::face
