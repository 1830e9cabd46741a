#include "SlideSwitch.h"

#include "FaceDrawing.h"
#include "Gestures.h"
#include "Lettering.h"
#include "Readout.h"
#include "chrome/AppFont.h"
#include "tables/Palette.h"

#include <algorithm>

namespace kestruneamp::cindral
{
SlideSwitch::SlideSwitch() = default;
SlideSwitch::~SlideSwitch() = default;

void SlideSwitch::mouseEnter (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (true);
}

void SlideSwitch::mouseExit (const juce::MouseEvent&)
{
    repaint();
    if (onHover)
        onHover (false);
}

void SlideSwitch::mouseDown (const juce::MouseEvent& e)
{
    if (face::tookPopup (*this, e, onPopup))
        return;
    int next = 0;
    if (positions == 2)
        next = position == 0 ? 1 : 0;
    else
    {
        const auto up = (e.position.x >= track.getCentreX()) != reversed;
        next = juce::jlimit (0, std::max (positions - 1, 0), position + (up ? 1 : -1));
    }
    if (next == position)
        return;
    position = next;
    repaint();
    if (onChange)
        onChange (position);
}

void SlideSwitch::drawWord (juce::Graphics& g, const juce::String& word, juce::Point<float> centre, float width,
                            juce::Colour colour) const
{
    const auto textWidth = wendmark::appkit::textWidth (face::kernedFont (height, 0.04f), word);
    const auto box = textWidth + 8.0f;
    const juce::Graphics::ScopedSaveState saved (g);
    if (textWidth > width && textWidth > 0.0f)
    {
        const auto k = width / textWidth;
        g.addTransform (juce::AffineTransform::scale (k, 1.0f).translated ((1.0f - k) * centre.x, 0.0f));
    }
    drawLettering (g, ink, word, colour, { centre.x - box / 2.0f, centre.y - 15.0f }, { box, 30.0f }, height);
}

void SlideSwitch::paint (juce::Graphics& g)
{
    const auto tx = track.getX(), ty = track.getY(), tw = track.getWidth(), th = track.getHeight();
    const auto cy = ty + th / 2.0f;
    const auto last = std::max (positions - 1, 1);
    const auto e = reversed ? positions - 1 - position : position;

    if (art.isValid())
        g.drawImage (art, track);

    const auto dim = ink.text.withAlpha (std::max (ink.leastAlpha, 0.5f));
    drawWord (g, leftWord, { tx - labelWidth / 2.0f - 3.0f, cy }, labelWidth, e == 0 ? ink.value : dim);
    drawWord (g, rightWord, { tx + tw + labelWidth / 2.0f + 3.0f, cy }, labelWidth, e == positions - 1 ? ink.value : dim);
    if (title.isNotEmpty())
        drawWord (g, title, { tx - labelWidth - 3.0f - titleWidth / 2.0f, cy }, titleWidth, ink.text);

    const auto d = th - 6.0f;
    const juce::Point<float> knob (tx + 3.0f + d / 2.0f + (tw - 6.0f - d) * static_cast<float> (e) / static_cast<float> (last), cy);
    const auto disc = juce::Rectangle<float> (d, d).withCentre (knob);
    g.setColour (juce::Colour (0xff22222eu));
    g.fillEllipse (disc);
    g.setColour (juce::Colour (0xff8b6cffu));
    g.drawEllipse (disc.reduced (0.9f), 1.8f);
    g.setColour (theme::orange);
    g.fillRoundedRectangle (juce::Rectangle<float> (2.6f, 0.46f * d).withCentre (knob), 1.3f);

    if (isMouseOver() && glowColour.getAlpha() > 0)
    {
        juce::Path outline;
        outline.addRoundedRectangle (tx - 1.0f, ty - 1.0f, tw + 2.0f, th + 2.0f, th / 2.0f + 1.0f);
        face::strokeOutline (g, outline, glowColour);
    }
}
} // namespace kestruneamp::cindral
