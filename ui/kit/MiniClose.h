#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp
{
// The small drawn cross that closes an overlay or removes a list row: a plain button without text
// or plate. Its owner places it and decides what a click does (onClick). Message thread only.
class MiniClose : public juce::Button
{
public:
    MiniClose();

    // The stroke colour, read at every paint; dim text by default.
    juce::Colour colour { 0xffa6a2bdu };

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
} // namespace kestruneamp
