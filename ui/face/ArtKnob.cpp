#include "ArtKnob.h"

#include "FaceDrawing.h"
#include "Gestures.h"
#include "tables/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
ArtKnob::ArtKnob (const juce::Image* art, float pointerInner, float pointerOuter, float width)
    : picture (art), inner (pointerInner), outer (pointerOuter), pointerWidth (width)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

ArtKnob::~ArtKnob() = default;

float ArtKnob::snapped (float t) const
{
    return snap ? juce::jlimit (0.0f, 1.0f, snap (t)) : t;
}

void ArtKnob::moveTravel (float newTravel)
{
    travel = juce::jlimit (0.0f, 1.0f, newTravel);
    changeValue (*this, value, snapped (travel), onChange);
}

void ArtKnob::mouseEnter (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (true);
}

void ArtKnob::mouseExit (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (false);
}

void ArtKnob::mouseDown (const juce::MouseEvent& e)
{
    if (tookPopup (*this, e, onPopup))
        return;
    dragging = true;
    dragStartTravel = snap ? snapped (value) : value;
    dragStartY = e.getScreenY();
    if (onDragStart)
        onDragStart();
}

void ArtKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const auto distance = e.mods.isShiftDown() ? 1400.0f : 280.0f;
    moveTravel (dragStartTravel + static_cast<float> (dragStartY - e.getScreenY()) / distance);
}

void ArtKnob::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    if (onDragEnd)
        onDragEnd();
}

void ArtKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isPopupClick (e)) // the second press of a double popup click moves nothing either
        return;
    wholeGesture (onDragStart, onDragEnd, [this] { moveTravel (defaultValue); });
}

void ArtKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    wholeGesture (onDragStart, onDragEnd, [this, delta] { moveTravel (travel + 0.12f * delta); });
}

void ArtKnob::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto s = std::min (width, height);
    const juce::Point<float> o ((width - s) / 2.0f, (height - s) / 2.0f);

    if (isDrawablePicture (picture))
    {
        const auto b = cachedOpaqueBounds (*picture);
        const auto k = std::min (s / b.getWidth(), s / b.getHeight());
        g.setOpacity (1.0f);
        g.drawImageTransformed (*picture, juce::AffineTransform::translation (-b.getX(), -b.getY())
                                              .scaled (k)
                                              .translated (o.x + s / 2.0f - k * b.getWidth() / 2.0f,
                                                           o.y + s / 2.0f - k * b.getHeight() / 2.0f));
    }
    else
    {
        g.setColour (juce::Colour (0xff1a1822u));
        g.fillEllipse (o.x, o.y, s, s);
    }

    const auto r = s / 2.0f;
    const auto v = snapped (value);
    drawnValue = v;

    const auto w = pointerWidth * r;
    juce::Path pointer;
    pointer.addRoundedRectangle (-w / 2.0f, -r * outer, w, r * (outer - inner), w / 2.0f);
    pointer.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (v * 270.0f - 135.0f))
                                .translated (o.x + r, o.y + r));

    const auto hovered = isMouseOverOrDragging();
    glowAround (g, pointer, theme::violet.withAlpha (hovered ? 1.0f : 0.85f), std::max (1, nearest (0.1f * r)));
    g.setColour (juce::Colour (hovered ? 0xffddcfffu : 0xffd9c8ffu));
    g.fillPath (pointer);
}
} // namespace kestruneamp::face
