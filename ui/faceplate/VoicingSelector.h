#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace kestruneamp
{
// The faceplate's pick-one control: a small box or pill that shows the chosen entry's label in the
// colour of the entry's heat, and opens a popup list of all entries when clicked. The list goes
// through onfirst::show, so inside a block it offers the block's "ON" switch first. Owners set the
// public fields directly and repaint. Message thread only.
class VoicingSelector : public juce::Component
{
public:
    struct Item
    {
        juce::String label;
        // Heat level, 0 to 4 in use.
        int heat = 0;
        // A separator precedes this entry in the popup list.
        bool separatorBefore = false;
    };

    VoicingSelector() = default;
    ~VoicingSelector() override;

    // Told the new index after the user picks an entry.
    std::function<void (int)> onChange;
    // When set, a click runs it instead of opening the list.
    std::function<void()> onClick;
    // The label's largest font height; a label that does not fit is set smaller, down to 11.
    float fontHeight = 8.0f;
    float tracking = 0.04f;
    // A rounded box with an outline; false: a pill without outline.
    bool boxed = true;
    // Reacts to the mouse and shows the down-arrow.
    bool interactive = true;
    // Used instead of every entry's heat colour when set.
    std::optional<juce::Colour> colourOverride;
    std::vector<Item> items;
    int selected = 0;

    // Replaces the entries and keeps `selected` inside them.
    void setItems (std::vector<Item> newItems);
    // The label's tracked width, rounded, plus 20, plus 14 for the arrow when interactive.
    int preferredWidth() const;
    // The label drawn at the fitted height, shortened with "…" when even 11 px is too wide.
    juce::String fittedLabel (float& height) const;
    bool isHovered() const noexcept { return hover; }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    bool hasChoice() const;
    juce::String label() const;
    juce::Colour entryColour (const Item& item) const;
    juce::Colour colour() const;

    bool hover = false;
};
} // namespace kestruneamp
