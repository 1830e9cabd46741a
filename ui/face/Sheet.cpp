#include "Sheet.h"

#include "FaceLayout.h"
#include "Lettering.h"
#include "chrome/AppFont.h"
#include "tables/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
namespace
{
const juce::Colour outlineColour = juce::Colour (0xff9778ffu).withAlpha (static_cast<juce::uint8> (0xb2));
} // namespace

Sheet::~Sheet()
{
    content.reset();
    onDismiss = nullptr;
}

void Sheet::setContent (std::unique_ptr<juce::Component> panel)
{
    content = std::move (panel);
    if (content != nullptr)
        addAndMakeVisible (*content);
    resized();
    repaint();
}

juce::Rectangle<int> Sheet::frame() const
{
    const auto w = content != nullptr ? content->getWidth() + 24 : 24;
    const auto h = content != nullptr ? content->getHeight() + 24 : 24;
    return { (getWidth() - w) / 2, (getHeight() - h) / 2, w, h };
}

void Sheet::mouseDown (const juce::MouseEvent& e)
{
    const auto f = frame();
    const auto x = e.position.x, y = e.position.y;
    const auto outside = x < static_cast<float> (f.getX()) || x >= static_cast<float> (f.getRight())
                         || y < static_cast<float> (f.getY()) || y >= static_cast<float> (f.getBottom());
    if (outside && onDismiss)
        onDismiss();
}

bool Sheet::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != 27 || key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (onDismiss)
        onDismiss();
    return true;
}

void Sheet::resized()
{
    if (content != nullptr)
        content->setTopLeftPosition ((getWidth() - content->getWidth()) / 2, (getHeight() - content->getHeight()) / 2);
}

void Sheet::childBoundsChanged (juce::Component*)
{
    resized();
    repaint();
}

void Sheet::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x38000000u));
    const auto f = frame().toFloat();
    g.setColour (juce::Colour (0xff0b0a12u));
    g.fillRoundedRectangle (f, 8.0f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (f.getX() + 0.6f, f.getY() + 0.6f, std::max (f.getWidth() - 1.2f, 0.0f),
                            std::max (f.getHeight() - 1.2f, 0.0f), 8.0f, 1.2f);
}

//==============================================================================
NameTag::NameTag()
{
    setInterceptsMouseClicks (false, false);
}

void NameTag::setText (const juce::String& newText, juce::Point<float> centre)
{
    text = newText;
    setVisible (text.isNotEmpty());
    if (text.isEmpty())
        return;

    const auto area = areaFor (text, centre);
    auto x = static_cast<int> (std::floor (area.getX()));
    auto y = static_cast<int> (std::floor (area.getY()));
    auto w = static_cast<int> (std::ceil (area.getRight())) - x;
    auto h = static_cast<int> (std::ceil (area.getBottom())) - y;
    if (const auto* parent = getParentComponent())
    {
        w = std::min (w, parent->getWidth());
        h = std::min (h, parent->getHeight());
        x = std::max (0, std::min (x, parent->getWidth() - w));
        y = std::max (0, std::min (y, parent->getHeight() - h));
    }
    setBounds (x, y, w, h);
    repaint();
}

juce::Rectangle<float> NameTag::areaFor (const juce::String& text, juce::Point<float> centre)
{
    const auto d = wendmark::appkit::textWidth (kernedFont (textHeight13, 0.06f), text.toUpperCase()) + 30.0f;
    return { centre.x - d / 2.0f - 2.0f, centre.y - 18.0f, std::max (d + 4.0f, 0.0f), 36.0f };
}

void NameTag::paint (juce::Graphics& g)
{
    const auto body = getLocalBounds().toFloat().reduced (2.0f);
    const juce::Rectangle<float> r (body.getX(), body.getY(), std::max (body.getWidth(), 0.0f), std::max (body.getHeight(), 0.0f));
    g.setColour (juce::Colour (0xe8050509u));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (r, 6.0f, 1.2f);
    drawKernedText (g, text, keyText, r.getPosition(), { r.getWidth(), r.getHeight() }, textHeight13, 0.06f, 0.0f);
}
} // namespace kestruneamp::face
