#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp
{
// A row of evenly spaced slot ticks, one per entry, with the current entry marked. Pressing or
// dragging across the row previews each slot the pointer reaches; releasing commits the slot last
// reached. The cabinet block owns two: the featured factory cabinets and the user's files.
// Message thread only.
class CabinetSlots : public juce::Component
{
public:
    int count = 12;
    // The entry to mark, -1 for none; asked by syncSelected.
    std::function<int()> current;
    std::function<void (int)> onPreview;
    std::function<void (int)> onCommit;
    // The marked slot while nothing is hovered.
    int selected = -1;
    // The slot under a pressed pointer, -1 otherwise.
    int hovered = -1;

    // The x of slot i: the track runs from 6 to width - 6; a single slot sits in its middle.
    float slotX (int index) const;
    // The slot nearest to an x (halves to even), clamped; every x of a row 12 px or narrower is 0.
    int slotAt (float x) const;
    // Takes `current` as the selected slot unless a slot is hovered; repaints on a change.
    void syncSelected();

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent& event) override { reach (event.position.x); }
    void mouseDrag (const juce::MouseEvent& event) override { reach (event.position.x); }
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    void reach (float x);
};
} // namespace kestruneamp
