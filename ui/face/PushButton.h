#pragma once

#include "kit/Spring.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::face
{
// A round push button of the console face: a bezel, a ring that lights when on and a cap that
// sinks while held, both carried by springs at 60 Hz that stop their timer when settled. It
// toggles `on` (isToggle) or reports a click; a release outside it only springs the cap back. The
// owner may replace the drawing with `painter`. Message thread.
class PushButton : public juce::Component, public juce::Timer
{
public:
    explicit PushButton (juce::String label);
    ~PushButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // The owner's state setter (a parameter binding's host side): no onToggle is sent.
    void setOn (bool state);

    juce::String label; // given at construction; the button does not draw it
    bool isToggle = true;
    // Replaces the built-in drawing: graphics, bounds, lit (pressed or on), glow 0..1.
    std::function<void (juce::Graphics&, juce::Rectangle<float>, bool, float)> painter;
    std::function<void (bool)> onToggle;
    std::function<void()> onClick; // momentary buttons
    std::function<void()> onPopup;
    std::function<void (bool)> onHover;
    bool on = false;
    bool pressed = false;
    Spring press { 0.0f, 0.0f, 0.0f, 1800.0f, 46.0f }; // cap depth: 0 up, 0.45 resting on, 1 held
    Spring light { 0.0f, 0.0f, 0.0f, 600.0f, 50.0f };  // ring light: 0 dark, 1 lit

private:
    // The springs' targets for the present state, and the timer that carries them there.
    void aimSprings();
    void hoverFollows();
};
} // namespace kestruneamp::face
