#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp
{
// A chooser of one name out of a list: a name box (a click lists the names in a menu) with
// optional arrow boxes that step to the previous or next name and stop at the ends. The owner sets
// the names, the index, the arrows, the hover colour and the change callback, which hears every
// change the user makes. Message thread only.
class Selector : public juce::Component
{
public:
    ~Selector() override = default;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // The name box: inset 24 on both sides with arrows.
    juce::Rectangle<int> nameBox() const;
    // Makes the index current when it differs: repaints and tells onChange.
    void choose (int next);
    static void drawArrowBox (juce::Graphics& g, juce::Rectangle<float> box, bool left);

    std::function<void (int)> onChange;
    juce::Colour hoverOutline { 0xffb9a6ff };
    bool arrows = false;
    juce::StringArray names;
    std::int32_t index = 0;
    bool hovered = false;
};
} // namespace kestruneamp
