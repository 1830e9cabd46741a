#include "PushButton.h"

#include "FaceDrawing.h"
#include "Gestures.h"
#include "tables/Palette.h"

#include <algorithm>

namespace kestruneamp::face
{
PushButton::PushButton (juce::String text) : label (std::move (text))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PushButton::~PushButton()
{
    stopTimer();
}

void PushButton::aimSprings()
{
    press.target = pressed ? 1.0f : (on ? 0.45f : 0.0f);
    light.target = on ? 1.0f : 0.0f;
    startTimerHz (60);
}

void PushButton::hoverFollows()
{
    if (onHover && isMouseOver())
        onHover (true);
}

void PushButton::setOn (bool state)
{
    if (state == on)
        return;
    on = state;
    aimSprings();
    hoverFollows();
}

void PushButton::mouseEnter (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (true);
}

void PushButton::mouseExit (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (false);
}

void PushButton::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
    {
        if (isPopupClick (e))
            passPopupOn (*this, localPointToGlobal (e.getEventRelativeTo (this).position));
        return;
    }
    if (tookPopup (*this, e, onPopup))
        return;
    pressed = true;
    press.target = 1.0f;
    light.target = on ? 1.0f : 0.0f;
    startTimerHz (60);
}

void PushButton::mouseUp (const juce::MouseEvent& e)
{
    if (! pressed)
        return;
    pressed = false;
    const auto inside = e.position.x >= 0.0f && e.position.x < static_cast<float> (getWidth()) && e.position.y >= 0.0f
                        && e.position.y < static_cast<float> (getHeight());
    if (inside && isToggle)
    {
        on = ! on;
        aimSprings();
        if (onToggle)
            onToggle (on);
        hoverFollows();
    }
    else if (inside && onClick)
        onClick();
    aimSprings();
}

void PushButton::enablementChanged()
{
    setMouseCursor (isEnabled() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    hoverFollows();
    repaint();
}

void PushButton::timerCallback()
{
    constexpr float dt = 1.0f / 60.0f;
    const auto pressSettled = press.step (dt);
    const auto lightSettled = light.step (dt);
    if (pressSettled && lightSettled)
        stopTimer();
    repaint();
}

void PushButton::paint (juce::Graphics& g)
{
    const auto disabled = ! isEnabled();
    if (disabled)
        g.beginTransparencyLayer (0.3f);

    const auto bounds = getLocalBounds().toFloat();
    const auto L = juce::jlimit (0.0f, 1.0f, light.position);
    if (painter)
        painter (g, bounds, pressed || on, L);
    else
    {
        const auto c = bounds.getCentre();
        const auto u = std::min (bounds.getWidth(), bounds.getHeight()) / 40.0f;
        const auto P = juce::jlimit (0.0f, 1.2f, press.position);
        const auto circle = [] (float diameter, juce::Point<float> at) {
            return juce::Rectangle<float> (diameter, diameter).withCentre (at);
        };

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8f8c9cu), c - juce::Point<float> (6.0f * u, 9.0f * u),
                                                 juce::Colour (0xff1e1d25u), c + juce::Point<float> (8.0f * u, 12.0f * u), true));
        g.fillEllipse (circle (34.0f * u, c));
        g.setColour (juce::Colour (0xff07060au));
        g.fillEllipse (circle (28.0f * u, c));

        juce::Path ring;
        ring.addEllipse (circle (25.0f * u, c));
        if (L > 0.01f)
            glowAround (g, ring, theme::violet.withAlpha (0.9f * L), std::max (1, nearest (7.0f * u)));
        g.setColour (theme::violet.interpolatedWith (juce::Colour (0xff2a2140u), 1.0f - L));
        g.strokePath (ring, juce::PathStrokeType (1.8f * u));

        const auto D = (1.0f - 0.1f * P) * 20.0f * u;
        const auto capCentre = c + juce::Point<float> (0.0f, 0.8f * u * P);
        const auto capArea = circle (D, capCentre);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb9b5c6u).interpolatedWith (juce::Colour (0xff6c6878u), 0.5f * P),
                                                 capCentre - juce::Point<float> (3.0f * u, 4.0f * u), juce::Colour (0xff24222cu),
                                                 capCentre + juce::Point<float> (5.0f * u, 6.0f * u), true));
        g.fillEllipse (capArea);
        if (L > 0.01f)
        {
            g.setGradientFill (juce::ColourGradient (theme::lilac.withAlpha (0.75f * L), capCentre, theme::violet.withAlpha (0.0f),
                                                     capCentre + juce::Point<float> (D / 2.0f, 0.0f), true));
            g.fillEllipse (capArea);
        }
        g.setColour (juce::Colour (0xff0b0a10u));
        g.drawEllipse (capArea, 1.0f);
    }

    if (disabled)
        g.endTransparencyLayer();
}
} // namespace kestruneamp::face
