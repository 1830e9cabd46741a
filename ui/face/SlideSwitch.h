#pragma once

#include "FaceLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::cindral
{
// A slide switch of two or more positions with its end words and an optional title: a click
// toggles a two-position switch and steps a longer one toward the clicked half of its slot.
// Message thread.
class SlideSwitch : public juce::Component
{
public:
    SlideSwitch();
    ~SlideSwitch() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::Rectangle<float> track; // the slot, in the switch
    juce::Image art;              // the slot's picture, stretched over the track (may be null)
    float labelWidth = 0.0f;
    float titleWidth = 0.0f;
    float height = 0.0f;
    juce::Colour glowColour;
    std::function<void (int)> onChange;
    std::function<void()> onPopup;
    std::function<void (bool)> onHover;
    face::Ink ink;
    juce::String title;
    juce::String leftWord;
    juce::String rightWord;
    int positions = 2;
    bool reversed = false;
    int position = 0;

private:
    void drawWord (juce::Graphics& g, const juce::String& word, juce::Point<float> centre, float width, juce::Colour colour) const;
};
} // namespace kestruneamp::cindral
