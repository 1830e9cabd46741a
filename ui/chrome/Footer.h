#pragma once

#include "FlatItem.h"
#include "VersionBadge.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;

// The status line at the bottom of edition A's editor, left to right: the presence boxes of the
// optional blocks (bass chain) or the stereo-mode button (other chains), the sample rate, the DSP
// load (a click opens the load report in a call-out), "DEVICES" (the devices and trademarks
// panel) and the version (the about and update panel, with a dot when a newer release is known).
// It polls the processor at 4 Hz and repaints only when a shown text or the dot changes. Message
// thread only.
class Footer : public juce::Component, private juce::Timer
{
public:
    // A transparent click area; the footer paints its hover state.
    class ClickTarget : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        ~ClickTarget() override = default;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        std::function<void()> onClick;
        bool hovered = false; // between mouseEnter and mouseExit
    };

    // A box that adds or removes an optional block: lit while the block is present; a click
    // toggles it as one undo step.
    class PresenceBox : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        PresenceBox (AmpProcessor& processor, const juce::String& parameterId, juce::String label, const juce::String& tooltip);
        ~PresenceBox() override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;

    private:
        AmpProcessor& processor;
        juce::RangedAudioParameter* parameter;
        juce::String label;
        std::unique_ptr<juce::ParameterAttachment> attachment;
        bool hovered = false;
    };

    explicit Footer (AmpProcessor& processor);
    ~Footer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The editor's devices and trademarks panel.
    std::function<void()> onDevicesLink;

    // The five rectangles of the layout: left area, rate, load, devices, version.
    struct Layout
    {
        juce::Rectangle<int> left, rate, load, devices, version;
    };
    Layout layout() const;

    // What tests read and do.
    const juce::String& rateText() const noexcept { return rate; }
    const juce::String& loadText() const noexcept { return load; }
    bool updateFlag() const noexcept { return update; }
    ClickTarget& dspTarget() noexcept { return dsp; }
    ClickTarget& devicesTarget() noexcept { return devices; }
    ClickTarget& versionTarget() noexcept { return version; }
    wendmark::appkit::VersionBadge& versionBadge() noexcept { return badge; }
    const std::vector<std::unique_ptr<PresenceBox>>& presenceBoxes() const noexcept { return boxes; }
    juce::CallOutBox* openReport() const noexcept { return callOut.getComponent(); }
    void openLoadReport();
    // The texts and the load colour the footer shows: "44.1 KHZ", "192 KHZ", "- KHZ" before the
    // host prepares; "38%"; orange above 80, light accent above 50, else text under the mouse or dim.
    static juce::String rateTextOf (double sampleRate);
    static juce::String loadTextOf (float load);
    static juce::Colour loadColour (float load, bool hovered);
    // One 4 Hz tick; tests call it directly.
    void tick() { timerCallback(); }

private:
    void timerCallback() override;
    float tracked (const juce::String& text) const;

    juce::Component::SafePointer<juce::CallOutBox> callOut;
    int leftWidth = 0;
    AmpProcessor& processor;
    juce::Typeface::Ptr typeface;
    wendmark::appkit::chrome::FlatItem stereoButton;
    ClickTarget dsp, devices, version;
    std::vector<std::unique_ptr<PresenceBox>> boxes;
    wendmark::appkit::VersionBadge badge;
    std::unique_ptr<juce::ParameterAttachment> stereoAttachment;
    juce::String rate, load, versionText;
    bool update = false;
    float loadValue = 0.0f;
};
} // namespace kestruneamp
