#include "PlateSlider.h"

#include "FaceDrawing.h"
#include "Gestures.h"
#include "tables/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
PlateSlider::PlateSlider (const juce::Image* capPicture, juce::Colour from, juce::Colour to, int stepCount)
    : cap (capPicture), fillFrom (from), fillTo (to), steps (stepCount)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

PlateSlider::~PlateSlider() = default;

float PlateSlider::trackLength() const
{
    return std::max (static_cast<float> (getWidth()) - 26.0f, 26.0f) - 26.0f;
}

float PlateSlider::handleX() const
{
    return 26.0f + value * trackLength();
}

void PlateSlider::setValue (float x)
{
    if (std::isnan (x))
        return;
    x = juce::jlimit (0.0f, 1.0f, x);
    if (steps < 2)
    {
        changeValue (*this, value, x, onChange);
        return;
    }

    const auto n = steps - 1;
    const auto stepOf = [n] (float v) { return nearest (v * static_cast<float> (n)); };
    const auto oldStep = stepOf (value);
    const auto i = std::max (0, std::min (n, stepOf (x)));
    const auto v = std::min (1.0f, static_cast<float> (i) / static_cast<float> (n));
    if (std::abs (v - value) >= 1.0e-6f)
    {
        value = v;
        repaint();
    }
    if (onStep && stepOf (value) != oldStep)
        onStep (stepOf (value));
}

void PlateSlider::mouseEnter (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (true);
}

void PlateSlider::mouseExit (const juce::MouseEvent&)
{
    repaint();
    if (! onHover)
        return;
    // While a button is held over this slider the hover ends at the release instead.
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging() && source.getComponentUnderMouse() == this)
            return;
    onHover (false);
}

void PlateSlider::mouseDown (const juce::MouseEvent& e)
{
    if (tookPopup (*this, e, onPopup))
    {
        dragging = false;
        return;
    }
    dragging = true;
    if (onDragStart)
        onDragStart();
    if (std::abs (e.position.x - handleX()) > 16.0f && trackLength() > 0.0f)
        setValue ((e.position.x - 26.0f) / trackLength());
    dragStartValue = value;
}

void PlateSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || trackLength() <= 0.0f) // a slider without a track has no value under the pointer
        return;
    const auto d = nearest (e.position.x - e.mouseDownPosition.x);
    setValue (dragStartValue + static_cast<float> (d) / trackLength());
}

void PlateSlider::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        dragging = false;
        if (onDragEnd)
            onDragEnd();
    }
    if (onHover && ! getLocalBounds().toFloat().contains (e.position))
        onHover (false);
    repaint();
}

void PlateSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isPopupClick (e)) // the second press of a double popup click moves nothing either
        return;
    if (steps >= 2)
        return;
    wholeGesture (onDragStart, onDragEnd, [this] { changeValue (*this, value, juce::jlimit (0.0f, 1.0f, defaultValue), onChange); });
}

void PlateSlider::paint (juce::Graphics& g)
{
    const auto cy = static_cast<float> (getHeight()) / 2.0f;
    const auto t = trackLength();
    const auto hx = handleX();

    g.setColour (juce::Colour (0xff020205u));
    g.fillRoundedRectangle (20.0f, cy - 3.5f, t + 12.0f, 7.0f, 3.5f);

    if (hx > 27.0f)
    {
        juce::Path fill;
        fill.addRoundedRectangle (22.0f, cy - 1.8f, hx - 22.0f, 3.6f, 1.8f);
        glowAround (g, fill, fillTo.withAlpha (static_cast<juce::uint8> (0xe6)), 7);
        g.setGradientFill (juce::ColourGradient (fillFrom, 26.0f, cy, fillTo, hx, cy, false));
        g.fillPath (fill);
    }

    if (steps >= 2)
    {
        const auto n = static_cast<float> (steps - 1);
        const auto current = nearest (n * value);
        for (int i = 0; i < steps; ++i)
        {
            const auto x = 26.0f + static_cast<float> (i) * t / n;
            g.setColour (i == current ? fillTo : theme::lilac.withAlpha (static_cast<juce::uint8> (0x73)));
            g.fillRoundedRectangle (x - 1.5f, cy + 10.5f, 3.0f, 9.0f, 1.5f);
        }
    }

    const auto width = capSize > 0.0f ? capSize : static_cast<float> (getHeight()) - 4.0f;
    drawCap (g, cap, { hx, cy }, width, capAngle, 1.0f);
    if (isMouseOverOrDragging (true) || dragging)
        drawCapGlow (g, cap, glowColour, { hx, cy }, width, capAngle, 1.0f);
}
} // namespace kestruneamp::face
