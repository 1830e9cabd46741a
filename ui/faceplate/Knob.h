#pragma once

#include "PopupPress.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include <functional>

namespace kestruneamp
{
// The rotary control of the faceplate's effect blocks: a slider that draws its name, a lit arc with
// optional step ticks, a dark cap with a pointer and the value, or instead a vertical fader. It
// snaps to evenly spaced steps when asked, converts between value and text through two replaceable
// functions, and carries a value field below it for typed entry. Blocks bind it to their parameter
// with the framework's slider attachment; the knob knows no parameter. Message thread only.
class Knob : public juce::Slider
{
public:
    // The body's gradient, top to bottom, and the value text's colour (ARGB).
    static constexpr std::uint32_t bodyTop = 0xff23222du, bodyBottom = 0xff0e0e14u, valueText = 0xfff6f4fdu;

    Knob (juce::String name, juce::Colour accent, int steps);
    ~Knob() override;

    // The label under the knob: shows the knob's value and takes typed entry after a click; a
    // popup click on it is the block's (its menu).
    class ValueField : public ValueLabel
    {
    public:
        explicit ValueField (Knob& owner);

        void paint (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics& g) override;
        void editorShown (juce::TextEditor* editor) override;

    private:
        Knob& knob;
    };

    // When the value row is shown, the cap shows the value too.
    bool capShowsValue = true;
    // Pixels by which the value row may reach into the knob (the row takes 16 minus this).
    int valueRowOverlap = 0;
    // Parses typed text; by default the characters of "+-.0123456789" only, read as a number.
    std::function<double (const juce::String&)> valueForText;
    // Drags and wheel moves snap to the step grid.
    bool snapToSteps = false;
    // The value arc in the heat colours instead of the accent.
    bool heatArc = false;
    // Formats the value for the cap and the value field (one decimal by default); never empty.
    std::function<juce::String (double)> textForValue;
    float nameHeight = 8.0f;
    float nameTracking = 0.15f;
    // The height of the strip at the top that holds the name.
    int nameStrip = 11;
    // The sweep, in radians clockwise from twelve o'clock: 270 degrees from lower left to lower right.
    float startAngle = 3.9269909f;
    float endAngle = 8.6393805f;

    juce::String name;
    juce::Colour accent;
    // Number of positions; below 2 there are no ticks and no snapping.
    int steps;
    // Drawn as a vertical fader; the owner also gives the slider the linear vertical style.
    bool fader = false;
    // The value field under the knob is shown (together with the field's visibility).
    bool showValueRow = false;
    ValueField valueField { *this };

    void paint (juce::Graphics& g) override;
    void resized() override;
    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;
    // A popup click never turns the knob, which has no menu of its own: it is the enclosing block's
    // (the block's menu), unless the block already hears the popup clicks of all its children.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // What typed entry does with the field's text (the field's text-change callback).
    void takeTypedEntry();

    // The dial of the rotary form: its centre and its size across (the smaller side of the room
    // below the name).
    struct Dial
    {
        juce::Point<float> centre;
        float size = 0.0f;
    };
    Dial dial() const;
    // The area of the fader form: below the name, above the value row when it is shown.
    juce::Rectangle<float> faderArea() const;

private:
    PopupPress popups;
    int roomBelowName() const;
    void paintRotary (juce::Graphics& g);
};
} // namespace kestruneamp
