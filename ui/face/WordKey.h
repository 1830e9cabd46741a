#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::face::panel
{
// An outlined word that acts as a key on the console's panels (the cabinet panel's "Add", "Save"
// and the others): lit under the mouse, orange when selected or while it shows a temporary word.
// The owner sets `tempWord` and starts the timer for as long as the word is to stay; the first
// tick clears it. Message thread.
class WordKey : public juce::Component, public juce::Timer
{
public:
    explicit WordKey (juce::String word);
    ~WordKey() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    std::function<void()> onClick;
    juce::String word;
    juce::String tempWord; // shown instead of the word while not empty
    bool selected = false;
};
} // namespace kestruneamp::face::panel
