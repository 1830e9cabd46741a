#include "CabinetScreen.h"

#include "FaceDrawing.h"
#include "Gestures.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::cindral
{
namespace
{
constexpr int gearWidth = 38;

// "12: Name" splits into "12" and "Name" when the part before the first ": " is all digits.
std::pair<juce::String, juce::String> splitNumber (const juce::String& name)
{
    const auto at = name.indexOf (": ");
    if (name.contains (":") && at > 0)
    {
        const auto head = name.substring (0, at);
        if (head.containsOnly ("0123456789"))
            return { head, name.substring (at + 2) };
    }
    return { {}, name };
}

juce::Path gearOutline (juce::Point<float> c)
{
    constexpr int teeth = 8;
    constexpr float inner = 6.0f, outer = 8.0f, rootHalf = 0.2945243f, tipHalf = 0.1649336f;
    const auto at = [c] (float radius, float angle) { // angle clockwise from straight up
        return juce::Point<float> (c.x + radius * std::sin (angle), c.y - radius * std::cos (angle));
    };
    juce::Path gear;
    for (int i = 0; i < teeth; ++i)
    {
        const auto a = juce::MathConstants<float>::twoPi * static_cast<float> (i) / teeth;
        const auto next = juce::MathConstants<float>::twoPi * static_cast<float> (i + 1) / teeth;
        if (i == 0)
            gear.startNewSubPath (at (inner, a - rootHalf));
        gear.lineTo (at (outer, a - tipHalf));
        gear.lineTo (at (outer, a + tipHalf));
        gear.lineTo (at (inner, a + rootHalf));
        gear.addCentredArc (c.x, c.y, inner, inner, 0.0f, a + rootHalf, next - rootHalf);
    }
    gear.closeSubPath();
    gear.addEllipse (c.x - 2.5f, c.y - 2.5f, 5.0f, 5.0f);
    return gear;
}
} // namespace

CabinetScreen::CabinetScreen (const face::Ink& letteringInk, const juce::Image* faderCap) : ink (letteringInk), fader (faderCap)
{
    fader.setHorizontal (true);
    fader.capSize = 16.0f;
    fader.capAspect = 0.5f;
    fader.ticks = count - 1;
    fader.highlightedTick = -1;
    fader.onDragStart = [this] { dragIndex = indexSource ? indexSource() : -1; };
    fader.onChange = [this] (float v) {
        const auto i = indexFor (v);
        snapFader (i);
        if (i != dragIndex)
        {
            dragIndex = i;
            if (onPick)
                onPick (i);
            refreshCaption();
        }
    };
    fader.onDragEnd = [this] {
        dragIndex = -1;
        const auto i = indexFor (fader.value);
        snapFader (i);
        if (onCommit)
            onCommit (i);
        refreshCaption();
    };
    addAndMakeVisible (fader);
    startTimerHz (4);
}

CabinetScreen::~CabinetScreen()
{
    stopTimer();
}

int CabinetScreen::indexFor (float value) const
{
    const auto div = count < 3 ? 1 : count - 1;
    return juce::jlimit (0, std::max (count - 1, 0), face::nearest (value * static_cast<float> (div)));
}

float CabinetScreen::valueFor (int index) const
{
    const auto div = count < 3 ? 1 : count - 1;
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (index) / static_cast<float> (div));
}

void CabinetScreen::snapFader (int index)
{
    const auto v = valueFor (index);
    if (std::abs (v - fader.value) >= 1.0e-6f)
    {
        fader.value = v;
        fader.repaint();
    }
}

juce::Rectangle<int> CabinetScreen::gearZone() const
{
    if (! onGear)
        return {};
    return { getWidth() - gearWidth, 0, gearWidth, getHeight() };
}

void CabinetScreen::resized()
{
    fader.ticks = count - 1;
    fader.glowColour = gearHover;
    fader.setBounds (0, 0, std::max (onGear ? getWidth() - gearWidth : getWidth(), 0), getHeight());
}

void CabinetScreen::mouseMove (const juce::MouseEvent& e)
{
    overGear = gearZone().contains (e.getPosition());
    setMouseCursor (overGear ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void CabinetScreen::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void CabinetScreen::mouseExit (const juce::MouseEvent&)
{
    overGear = false;
    repaint();
}

void CabinetScreen::popupBeneath (juce::Point<float> screenPosition)
{
    if (onMenu)
        onMenu();
    else
        face::passPopupOn (*this, screenPosition);
}

void CabinetScreen::mouseDown (const juce::MouseEvent& e)
{
    if (face::tookPopup (*this, e, onMenu))
        return;
    if (onGear && gearZone().contains (e.getPosition()))
        onGear();
}

void CabinetScreen::paint (juce::Graphics& g)
{
    if (! onGear)
        return;
    const auto hot = overGear && isMouseOver() && gearHover.getAlpha() > 0;
    g.setColour (hot ? gearHover : ink.text);
    g.strokePath (gearOutline ({ static_cast<float> (getWidth()) - 19.0f, static_cast<float> (getHeight()) / 2.0f }),
                  juce::PathStrokeType (1.5f));
}

void CabinetScreen::refreshCaption()
{
    const auto name = nameSource ? nameSource() : juce::String();
    if (name != lastName)
    {
        lastName = name;
        const auto [numberText, captionText] = splitNumber (name);
        if (number != nullptr && number->text != numberText)
        {
            number->text = numberText;
            number->repaint();
        }
        if (caption != nullptr)
        {
            caption->colour = name == "OFF" ? ink.value.withAlpha (static_cast<juce::uint8> (face::nearest (std::max (ink.leastAlpha, 0.45f) * 255.0f)))
                                            : ink.value;
            if (caption->text != captionText)
                caption->text = captionText;
            caption->repaint();
        }
        fader.setAlpha (name == "OFF" ? 128.0f / 255.0f : 1.0f); // transparency 127 of 255
    }
    if (dragIndex < 0 && indexSource)
    {
        const auto i = indexSource();
        if (i >= 0)
        {
            const auto v = std::min (valueFor (i), 1.0f);
            if (std::abs (v - fader.value) > 0.001f)
            {
                fader.value = v;
                fader.repaint();
            }
        }
    }
}
} // namespace kestruneamp::cindral
