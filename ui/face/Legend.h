#pragma once

#include "kit/DelayedCalls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::face
{
// The console's caption: one or two texts in the app font (a name and a value), brighter under the
// mouse, white for a moment after `flash`, with optional copies one unit above and below and an
// orange lamp dot after the texts. With `onDrag` set it reports vertical drags (after a dead zone
// of 4 units) and wheel steps, so a caption can act as a value strip. Message thread.
class Legend : public juce::Component
{
public:
    explicit Legend (float fontHeight);
    ~Legend() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    struct Layout
    {
        juce::String first, second;
        juce::Font firstFont, secondFont;
        float firstWidth = 0.0f, secondWidth = 0.0f, gap = 0.0f, total = 0.0f;
    };
    // The texts as drawn, their fonts and widths, the gap of 14 between two texts and the total
    // width (16 more with the lamp).
    Layout measure() const;
    float preferredWidth() const { return measure().total; }
    // Shows the flash colours for 110 ms.
    void flash();

    juce::Colour textColour { 0xffc9b8f5u };
    juce::Colour valueColour { 0xffece9f6u };
    juce::Colour edgeBelow;
    juce::Colour edgeAbove;
    // A soft shadow round each text's glyphs (drawHalo), under its other passes; transparent: none.
    juce::Colour shadow;
    float weight = 0.0f;
    bool upperCase = true;
    bool alignLeft = false;
    bool squeeze = false;
    std::function<void()> onClick;
    // A popup click: the caption's menu; without one the click goes on to the face beneath.
    std::function<void()> onPopup;
    std::function<void()> onDoubleClick;
    std::function<void()> onDragStart;
    std::function<void()> onDragEnd;
    std::function<void (float)> onDrag; // vertical amount, positive upward
    std::function<void (bool)> onHover;
    float height;
    juce::String text;
    juce::String valueText;
    bool lamp = false;
    bool dragging = false;
    bool popupPress = false; // the press held was a popup click
    int lastY = 0;           // screen y of the last drag report
    double flashUntil = 0.0;

    // A text colour as the caption draws it: flashed, hovered or plain.
    juce::Colour mainColour (juce::Colour colour, bool hovered, double now) const;

private:
    DelayedCalls flashEnd; // the repaint that ends a flash

    void drawText (juce::Graphics& g, const juce::String& t, const juce::Font& font, juce::Colour main, bool hovered, float x,
                   float segment, float rowHeight) const;
};
} // namespace kestruneamp::face
