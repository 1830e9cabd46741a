#pragma once

#include "chrome/FlatItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the setup panel's two library views (the device list and the impulse-response tree) share:
// their flat buttons, their rounded panel, the plus button of folder rows and the folder reveal.
// Message thread only.
namespace kestruneamp
{
// The flat item's default theme at text height 12, text 0xffece9f6 under the mouse, else 0xffa6a2bd.
void styleLibraryButton (wendmark::appkit::chrome::FlatItem& button);

// The dark rounded panel of a list (radius 5) with its outline: 1 px of the accent at alpha 0x3d, or
// 1.5 px of orange while a file drag hovers.
void paintLibraryPanel (juce::Graphics& g, juce::Rectangle<int> area, bool fileHover);

// A one-line text, centred in the area, 13 px, shortened with an ellipsis.
void paintLibraryHint (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour);

// Shows the folder in the system file browser (through the platform's launcher, no shell).
void revealFolder (const juce::File& folder);

// The small drawn plus of a folder row: "Add IRs into this folder".
class MiniPlus : public juce::Button
{
public:
    MiniPlus();

    juce::Colour colour { 0xffa6a2bdu };

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
} // namespace kestruneamp
