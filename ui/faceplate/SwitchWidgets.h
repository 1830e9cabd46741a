#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kestruneamp
{
// Three small controls of the faceplate. All run on the message thread.

// A row or column of equal zones with a sliding thumb; a press selects the zone under it. No
// parameter: onChange out, the owner sets `index`.
class VSwitch : public juce::Component, public juce::SettableTooltipClient
{
public:
    juce::Colour colour { 0xffff8a3du };
    std::function<void (int)> onChange;
    juce::StringArray labels;
    int index = 0;
    bool horizontal = false;
    bool showLabels = true;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
};

// A rounded key with a lamp and an upper-case caption, optionally with a choice segment and a
// small down arrow at its right. Callbacks fire on the press; the owner sets `latched`.
class LatchKey : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit LatchKey (juce::String captionText = {});

    std::function<void()> onClick;
    std::function<void()> onChoice;
    std::function<void()> onPopup;
    juce::String caption;
    juce::String choiceText;
    juce::String choiceTooltip;
    bool latched = false;
    bool choiceHovered = false;
    float choiceWidth = 0.0f; // the widest choice text the segment must hold

    // The segment's width in whole pixels; 0 without a choice text.
    int segmentWidth() const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;
};

// A two-state pill with a sliding knob, bound to a boolean parameter by `attach` or toggling
// locally without one.
class ZoneSwitch : public juce::Component, public juce::SettableTooltipClient
{
public:
    std::function<void (bool)> onToggle;
    juce::Colour colour { 0xffff8a3du };
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool on = false;

    void attach (juce::RangedAudioParameter& p);
    void toggle();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
};
} // namespace kestruneamp
