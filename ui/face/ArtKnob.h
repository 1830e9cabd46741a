#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::face
{
// A rotary knob of the console face drawn from a knob picture, with a lit pointer bar. It knows no
// parameter: its owner sets `value` and `travel` and fills the callbacks (a drag is drag-start,
// changes, drag-end; a double click or a wheel step is a whole gesture). Dragging is measured in
// screen pixels, 280 for the whole travel (1400 with shift), so the face's scaling does not change
// the feel. The picture belongs to the owner's look and outlives the knob. Message thread.
class ArtKnob : public juce::Component
{
public:
    // The picture (may be invalid: a dark disc is drawn), where the pointer starts and ends and
    // its thickness, as fractions of the knob's radius.
    ArtKnob (const juce::Image* picture, float inner, float outer, float pointerWidth);
    ~ArtKnob() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onDragStart;
    std::function<void()> onDragEnd;
    std::function<void (float)> onChange;
    std::function<void()> onPopup;
    std::function<float (float)> snap; // travel (or value) to value, e.g. steps; the result is clamped to 0..1
    float defaultValue = 0.5f;         // the travel a double click restores
    std::function<void (bool)> onHover;

    const juce::Image* picture;
    float inner, outer;
    float pointerWidth;
    float value = 0.5f;
    float dragStartTravel = 0.0f;
    float travel = 0.5f;      // where the mouse travel stands, before snap
    float drawnValue = -1.0f; // the value the last paint drew
    int dragStartY = 0;       // screen y of the press
    bool dragging = false;

private:
    float snapped (float t) const;
    // Moves the travel and, when the value it gives differs, reports it.
    void moveTravel (float newTravel);
};
} // namespace kestruneamp::face
