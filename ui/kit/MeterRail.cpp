#include "MeterRail.h"

#include "FaceplateTypeface.h"
#include "NumberText.h"
#include "TrackedText.h"

#include <cmath>

namespace kestruneamp::meterrail
{
namespace
{
juce::Colour withAlphaByte (juce::uint32 argb, juce::uint8 alpha)
{
    return juce::Colour (argb).withAlpha (alpha);
}
} // namespace

void drawColumn (juce::Graphics& g, bool hot, juce::Rectangle<float> area, float top)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    if (top >= y + h - 1.0f)
        return;

    juce::ColourGradient gradient;
    gradient.point1 = { 0.0f, y + h };
    gradient.point2 = { 0.0f, y };
    gradient.isRadial = false;
    if (hot)
    {
        gradient.addColour (0.0, withAlphaByte (0xff443a7du, 0x8c));
        gradient.addColour (0.4, withAlphaByte (0xff9778ffu, 0x99));
        gradient.addColour (0.52, withAlphaByte (0xff5fc97au, 0xbf));
        gradient.addColour (0.7, withAlphaByte (0xff5fc97au, 0xc7));
        gradient.addColour (0.8, withAlphaByte (0xffe9c94cu, 0xd9));
        gradient.addColour (0.88, juce::Colour (0xffff8a3du));
        gradient.addColour (1.0, juce::Colour (0xffff4646u));
    }
    else
    {
        gradient.addColour (0.0, withAlphaByte (0xff9778ffu, 0x80));
        gradient.addColour (0.58, withAlphaByte (0xff9778ffu, 0x99));
        gradient.addColour (1.0, juce::Colour (0xffff8a3du));
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (static_cast<int> (std::floor (x)), static_cast<int> (top), static_cast<int> (std::ceil (w)) + 1,
                        static_cast<int> (std::ceil (y + h - top)) + 1);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (area, 2.0f);
}

void drawGrip (juce::Graphics& g, const juce::String& text, juce::Colour colour, bool active, float x, float width,
               float centreY, float fontHeight)
{
    const juce::Rectangle<float> pill { x + 0.75f, centreY - 11.0f, width - 1.5f, 22.0f };
    g.setColour (juce::Colour (0x73000000u));
    g.drawRoundedRectangle (pill, 2.5f, 3.0f);

    auto c = colour;
    if (active)
    {
        const auto lighten = [] (juce::uint8 b) { return static_cast<juce::uint8> (255.0f - (255.0f - b) * 0.8f); };
        c = juce::Colour (lighten (c.getRed()), lighten (c.getGreen()), lighten (c.getBlue()), c.getAlpha());
    }
    g.setColour (c);
    g.drawRoundedRectangle (pill, 2.5f, 1.4f);
    g.fillRect (x + 0.75f, centreY - 0.75f, 4.0f, 1.5f);
    g.fillRect (x + 0.75f + width - 1.5f - 4.0f, centreY - 0.75f, 4.0f, 1.5f);
    drawTrackedText (g, text, setFaceplateFont (loadFaceplateTypeface(), fontHeight), juce::Justification::centred, pill,
                     0.02f);
}

GripEditor::GripEditor() = default;

void GripEditor::open (juce::Component& parent, juce::Rectangle<int> bounds, float value, juce::Colour colour,
                       std::function<void (float)> commitTo, int decimals, float fontHeight)
{
    onCommit = std::move (commitTo);
    if (! prepared)
    {
        prepared = true;
        setJustification (juce::Justification::centred);
        setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff050509u));
        setColour (juce::TextEditor::textColourId, juce::Colours::white);
        setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff9778ffu).withAlpha (static_cast<juce::uint8> (0x59)));
        parent.addChildComponent (this);
        onReturnKey = [this] { commit(); };
        onEscapeKey = [this] { setVisible (false); };
        onFocusLost = [this] { commit(); };
    }
    setColour (juce::TextEditor::outlineColourId, colour);
    setColour (juce::TextEditor::focusedOutlineColourId, colour);
    setBounds (bounds);
    setFont (setFaceplateFont (loadFaceplateTypeface(), fontHeight));
    setText (decimals < 1 ? juce::String (static_cast<long long> (std::nearbyint (value))) : fixedText (value, decimals),
             false);
    setVisible (true);
    grabKeyboardFocus();
}

void GripEditor::commit()
{
    if (! isVisible())
        return;

    auto text = getText();
    if (const auto colon = text.indexOfChar (':'); colon >= 0)
        text = text.substring (0, colon);
    const auto kept = text.retainCharacters ("0123456789.+-");
    setVisible (false);
    if (kept.isEmpty() || ! onCommit)
        return;
    if (const auto value = leadingNumber (kept))
        onCommit (static_cast<float> (*value));
}
} // namespace kestruneamp::meterrail
