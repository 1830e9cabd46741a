#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::meterrail
{
// The drawing of level columns and value grips, shared by the volume columns, the effect blocks'
// level columns and the parameter rails. Message thread (paint code).

// A meter bar in the rectangle, shown from its bottom up to `top`: the colour at a height is fixed
// by the rectangle (hot: violet through green and yellow to red at the top; otherwise violet to
// orange), so only the part below `top` shows. Nothing when top is within a pixel of the bottom.
void drawColumn (juce::Graphics& g, bool hot, juce::Rectangle<float> area, float top);

// A 22 px pill centred on centreY across (x, width) with its shadow, two side ticks and the text;
// `active` lightens the colour one fifth of the way to white.
void drawGrip (juce::Graphics& g, const juce::String& text, juce::Colour colour, bool active, float x, float width,
               float centreY, float fontHeight);

// The small typed-entry field over a grip or a value strip. Return and the loss of focus commit,
// Escape only hides. A commit reads the number before the first ":" from the characters of
// "0123456789.+-" in the text; text without a number commits nothing.
class GripEditor : public juce::TextEditor
{
public:
    GripEditor();

    // Shows the field over the bounds of the parent with the value (rounded, or with `decimals`
    // decimals), outlined in the colour; `commit` receives the typed value.
    void open (juce::Component& parent, juce::Rectangle<int> bounds, float value, juce::Colour colour,
               std::function<void (float)> commit, int decimals, float fontHeight);

    // Takes the typed value when the field is showing, and hides it.
    void commit();

    bool prepared = false;
    std::function<void (float)> onCommit;
};
} // namespace kestruneamp::meterrail
