#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp
{
// A horizontal slide switch with two or more named positions: a slot with a round knob between the
// names of its first and last position, with its caption on top or at the left, or a compact pill
// with a lettered knob whose names line up in a column with its neighbours'. It knows no
// parameter: it reports a new position through onChange and its owner sets `index`. Message thread.
class ToggleSwitch : public juce::Component, public juce::SettableTooltipClient
{
public:
    ToggleSwitch();

    juce::Colour colour { 0xffff8a3du };
    bool captionLeft = false;
    bool compact = false;
    float columnWidth = -1.0f; // compact: x where the pill begins; below 0 preferredWidth()
    std::function<void (int)> onChange;
    std::function<void()> onPopup;
    juce::String caption;
    juce::StringArray labels;
    int index = 0;
    bool stepped = false;    // the current press has stepped by dragging
    bool popupPress = false; // the current press went to onPopup

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The caption as shown: in the compact layout a two-word caption longer than 5 characters
    // becomes its first letter, "-" and the second word.
    juce::String captionText() const;
    float preferredWidth() const;
    float lastLabelWidth() const;
    float labelWidth (int position) const;
    static float measureLabel (const juce::String& text);
    // "off" or "0", trimmed and in any case: shown and measured as "0".
    static bool isOffLabel (const juce::String& name);
    static juce::Font captionFont();

    // The knob's centre x in the current layout.
    float knobCentreX() const;

private:
    juce::String shownName (int position) const;
    void moveTo (int newIndex);
};
} // namespace kestruneamp
