#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::face
{
// A horizontal slider of the console face: a dark slot with a lit fill, optional step marks and a
// cap picture turned a quarter turn. With two or more steps it snaps to them and reports step
// indices (onStep) instead of values. A press more than 16 units from the handle makes it jump
// there. The cap picture belongs to the owner's look and outlives the slider. Message thread.
class PlateSlider : public juce::Component
{
public:
    // The cap picture (may be invalid: a grey bar), the fill's left and right colours and the
    // number of steps (below 2: continuous).
    PlateSlider (const juce::Image* cap, juce::Colour fillFrom, juce::Colour fillTo, int steps);
    ~PlateSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Sets the value from a travel 0..1 (clamped; snapped to a step when stepped) and reports it.
    void setValue (float x);

    // The track's length and the handle's centre in the slider.
    float trackLength() const;
    float handleX() const;

    float capAngle = 1.5707964f;
    float capSize = 0.0f; // 0 or less: height − 4
    juce::Colour glowColour;
    std::function<void()> onDragStart, onDragEnd;
    std::function<void (float)> onChange; // continuous sliders
    std::function<void (int)> onStep;     // stepped sliders
    std::function<void (bool)> onHover;
    std::function<void()> onPopup;
    float defaultValue = 0.0f;

    const juce::Image* cap;
    juce::Colour fillFrom, fillTo;
    int steps;
    float value = 0.0f;
    float dragStartValue = 0.0f;
    bool dragging = false;
};
} // namespace kestruneamp::face
