#include "Knob.h"

#include "HeatColours.h"
#include "faceplate/Fader.h"
#include "kit/FaceplateTypeface.h"
#include "kit/NumberText.h"
#include "kit/PopupClick.h"
#include "kit/TrackedText.h"
#include "tables/Palette.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr int valueRow = 16;

juce::Font faceplateFont (float height)
{
    return setFaceplateFont (loadFaceplateTypeface(), height);
}

// The point at distance rho from the centre in the direction of the angle (clockwise from twelve).
juce::Point<float> polar (juce::Point<float> centre, float rho, float angle)
{
    return centre + juce::Point<float> (rho * std::sin (angle), -rho * std::cos (angle));
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width,
                juce::PathStrokeType::EndCapStyle ends)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, ends));
}
} // namespace

Knob::Knob (juce::String knobName, juce::Colour knobAccent, int stepCount)
    : name (std::move (knobName)), accent (knobAccent), steps (stepCount)
{
    valueForText = [] (const juce::String& text) { return text.retainCharacters ("+-.0123456789").getDoubleValue(); };
    textForValue = [] (double value) { return fixedText (value, 1); };

    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRotaryParameters (startAngle, endAngle, true);
    setVelocityBasedMode (false);

    valueField.setEditable (true, false, false);
    // A click still opens typed entry, but the field never holds the keyboard focus itself: the
    // framework hands a click's focus to the first field that wants it, and the arrow keys would
    // then nudge this knob (a slider) instead of reaching the editor's key commands.
    valueField.setWantsKeyboardFocus (false);
    valueField.setFont (faceplateFont (13.0f));
    valueField.setJustificationType (juce::Justification::centred);
    valueField.setMouseCursor (juce::MouseCursor::IBeamCursor);
    valueField.setRepaintsOnMouseActivity (true);
    valueField.setColour (juce::Label::textWhenEditingColourId, theme::tx);
    valueField.setColour (juce::Label::backgroundWhenEditingColourId, theme::bezel);
    valueField.onTextChange = [this] { takeTypedEntry(); };
    addChildComponent (valueField);
}

Knob::~Knob() = default;

void Knob::takeTypedEntry()
{
    const auto text = valueField.getText();
    valueField.setText ({}, juce::dontSendNotification);
    if (text.containsAnyOf ("0123456789"))
        setValue (valueForText (text), juce::sendNotificationSync);
    repaint();
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    if (! popups.press (*this, e))
        juce::Slider::mouseDown (e);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! popups.held())
        juce::Slider::mouseDrag (e);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    if (! popups.release())
        juce::Slider::mouseUp (e);
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isPopupClick (e))
        juce::Slider::mouseDoubleClick (e);
}

double Knob::snapValue (double attemptedValue, juce::Slider::DragMode)
{
    if (! snapToSteps || steps < 2)
        return attemptedValue;

    const auto lo = getMinimum();
    const auto hi = getMaximum();
    const auto step = (hi - lo) / (steps - 1);
    const auto n = std::round ((attemptedValue - lo) / step);
    return juce::jlimit (lo, hi, lo + n * step);
}

int Knob::roomBelowName() const
{
    auto room = getHeight() - std::min (getHeight(), nameStrip);
    if (showValueRow)
        room -= std::min (room, valueRow - valueRowOverlap);
    return room;
}

Knob::Dial Knob::dial() const
{
    const auto room = roomBelowName();
    const auto strip = std::min (getHeight(), nameStrip);
    return { { static_cast<float> (getWidth() / 2), static_cast<float> (strip + room / 2) }, static_cast<float> (std::min (getWidth(), room)) };
}

juce::Rectangle<float> Knob::faderArea() const
{
    return juce::Rectangle<int> (0, std::min (getHeight(), nameStrip) + 4, getWidth(), std::max (roomBelowName() - 8, 0)).toFloat();
}

void Knob::resized()
{
    juce::Slider::resized();
    const auto w = getWidth();
    const auto h = getHeight();
    valueField.setBounds (0, h - std::min (h, valueRow), w, std::min (h, valueRow));

    // The framework's relative drags move the whole range over the fader's travel.
    if (fader)
        setMouseDragSensitivity (std::max (1, std::max (0, std::max (0, roomBelowName() - 8) - 12)));
}

void Knob::paint (juce::Graphics& g)
{
    g.setColour (theme::txDim);
    drawTrackedText (g, name, faceplateFont (nameHeight), juce::Justification::centred,
                     juce::Rectangle<int> (0, 0, getWidth(), std::min (getHeight(), nameStrip)).toFloat(), nameTracking);

    if (fader)
        drawFader (g, accent, isMouseOverOrDragging(), faderArea(), static_cast<float> (valueToProportionOfLength (getValue())));
    else
        paintRotary (g);
}

void Knob::paintRotary (juce::Graphics& g)
{
    const auto [centre, d] = dial();
    const auto radius = 0.42f * d;
    const auto p = static_cast<float> (valueToProportionOfLength (getValue()));
    const auto sweep = endAngle - startAngle;
    const auto angle = startAngle + p * sweep;

    if (steps >= 2)
    {
        for (int i = 0; i < steps; ++i)
        {
            const auto tick = startAngle + static_cast<float> (i) * sweep / static_cast<float> (steps - 1);
            g.setColour (angle + 0.0001f >= tick ? accent.withAlpha (static_cast<juce::uint8> (0xbf)) : theme::hair2);
            g.drawLine ({ polar (centre, radius + 0.045f * d, tick), polar (centre, radius + 0.095f * d, tick) }, 0.018f * d);
        }
    }

    const auto arcWidth = 0.055f * d;
    g.setColour (theme::hair2);
    strokeArc (g, centre, radius, startAngle, endAngle, arcWidth, juce::PathStrokeType::rounded);

    const auto q = (angle - startAngle) / sweep;
    if (angle > startAngle)
    {
        if (heatArc)
        {
            const auto at = [this, sweep] (float proportion) { return startAngle + proportion * sweep; };
            g.setColour (heatGradientColour (0.0f));
            strokeArc (g, centre, radius, at (0.0f) - 0.002f, at (0.0f) + 0.002f, arcWidth, juce::PathStrokeType::rounded);
            for (int k = 0; static_cast<float> (k) / 72.0f < q; ++k)
            {
                const auto from = static_cast<float> (k) / 72.0f;
                const auto to = std::min (static_cast<float> (k + 1) / 72.0f, q);
                g.setColour (heatGradientColour ((from + to) / 2.0f));
                strokeArc (g, centre, radius, at (from) - 0.01f, at (to) + 0.01f, arcWidth, juce::PathStrokeType::butt);
            }
            g.setColour (heatGradientColour (q));
            strokeArc (g, centre, radius, at (q) - 0.002f, at (q) + 0.002f, arcWidth, juce::PathStrokeType::rounded);
        }
        else
        {
            g.setColour (accent);
            strokeArc (g, centre, radius, startAngle, angle, arcWidth, juce::PathStrokeType::rounded);
        }
    }

    const auto b = 0.33f * d;
    g.setGradientFill (juce::ColourGradient (juce::Colour (bodyTop), centre.x, centre.y - b, juce::Colour (bodyBottom), centre.x, centre.y + b, false));
    g.fillEllipse (centre.x - b, centre.y - b, 2.0f * b, 2.0f * b);
    g.setColour (theme::hair2);
    g.drawEllipse (centre.x - b, centre.y - b, 2.0f * b, 2.0f * b, 1.0f);

    g.setColour (heatArc ? heatGradientColour (q).brighter (0.15f) : accent.brighter (0.3f));
    g.drawLine ({ polar (centre, 0.55f * b, angle), polar (centre, 0.94f * b, angle) }, 0.035f * d);

    if (! showValueRow || capShowsValue)
    {
        g.setColour (juce::Colour (valueText));
        drawTrackedText (g, textForValue (getValue()), faceplateFont (0.19f * d), juce::Justification::centred,
                         { centre.x - b, centre.y - b, 2.0f * b, 2.0f * b }, 0.01f);
    }
}

Knob::ValueField::ValueField (Knob& owner) : knob (owner)
{
}

void Knob::ValueField::paint (juce::Graphics& g)
{
    if (isBeingEdited())
        return;

    g.setColour (isMouseOver (true) ? theme::tx : theme::txDim);
    drawTrackedText (g, knob.textForValue (knob.getValue()), faceplateFont (13.0f), juce::Justification::centred,
                     getLocalBounds().toFloat(), 0.04f);
}

void Knob::ValueField::paintOverChildren (juce::Graphics& g)
{
    if (! isBeingEdited())
        return;

    const auto right = static_cast<float> (std::max (getWidth() - 1, 0)) + 0.5f;
    const auto bottom = static_cast<float> (std::max (getHeight() - 1, 0)) + 0.5f;
    const juce::Line<float> edges[] { { 0.5f, 0.5f, right, 0.5f }, { right, 0.5f, right, bottom }, { right, bottom, 0.5f, bottom }, { 0.5f, bottom, 0.5f, 0.5f } };
    const float dashes[] { 3.0f, 2.0f };
    g.setColour (knob.accent);
    for (const auto& edge : edges)
        if (edge.getLength() >= 0.1f)
            g.drawDashedLine (edge, dashes, 2, 1.0f);
}

void Knob::ValueField::editorShown (juce::TextEditor* editor)
{
    editor->setBorder ({});
    editor->setIndents (0, 0);
    editor->setJustification (juce::Justification::centred);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::highlightColourId, knob.accent.withAlpha (static_cast<juce::uint8> (0x66)));
    editor->setText (knob.textForValue (knob.getValue()), false);
    editor->selectAll();
}
} // namespace kestruneamp
