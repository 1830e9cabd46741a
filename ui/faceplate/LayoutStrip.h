#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
// The thin row across the top of edition A's editor that shows the chain as chevrons, one per
// block the faceplate holds, in signal order: lit while the block is on, dimmed while off. A click
// on a chevron asks to switch its block; the checklist button at the end of the run opens the
// "IN THE STRIP" popup. The strip holds no bindings: the editor writes its segments and order and
// carries out the clicks. Message thread only.
class LayoutStrip : public juce::Component
{
public:
    struct Segment
    {
        juce::String label;
        juce::uint32 colour = 0xff9778ff; // only the RGB part is used
        bool on = true;
        bool shown = false;
    };

    // The button at the end of the run: a checklist icon.
    class ChecklistButton : public juce::Button
    {
    public:
        ChecklistButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    LayoutStrip();
    ~LayoutStrip() override;

    int leftInset = 14;
    int runEnd = -1;
    std::function<void (int segment, bool on)> onToggle;
    int checklistCentreX = -1;
    std::vector<Segment> segments;

    // Stores the callback, creating and placing the checklist button when there is none yet.
    void setChecklist (std::function<void (juce::Component&)> callback);
    bool hasChecklistButton() const noexcept { return checklistButton != nullptr; }
    ChecklistButton* checklistView() noexcept { return checklistButton.get(); }

    // Stores the display order; true when it differs from the stored one.
    bool setOrder (std::vector<int> next);
    const std::vector<int>& displayOrder() const noexcept { return order; }

    // A shown segment's rectangle; empty when it is not shown.
    juce::Rectangle<int> segmentBounds (int segment) const;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::function<void (juce::Component&)> checklist;
    std::unique_ptr<ChecklistButton> checklistButton;
    std::vector<int> order;
};
} // namespace kestruneamp
