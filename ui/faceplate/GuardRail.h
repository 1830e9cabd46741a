#pragma once

#include "kit/DelayedCalls.h"
#include "kit/MeterRail.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kestruneamp
{
// The faceplate's vertical parameter rail: sets one float parameter between a minimum at the bottom
// and a maximum at the top, and may drive a second parameter that is a switch. Plain style is a
// dark well with a value grip; fader style a caption, a fader and an optional typeable value strip.
// A drag is one host gesture; a double-click resets to the default; a single click acts after
// 300 ms (typed entry when it hit the value, else onMenu); a popup click calls onMenu at once. The
// owner configures the rail after construction through the public members. Message thread only.
class GuardRail : public juce::Component, public juce::SettableTooltipClient
{
public:
    GuardRail (juce::RangedAudioParameter& parameter, juce::RangedAudioParameter* switchParameter, float minimum,
               float maximum, bool offAtBottom);
    ~GuardRail() override;

    std::function<void (juce::Point<int>)> onMenu;
    int decimals = -1; // below 0 typed entry is off
    int preferredWidth = 30;
    std::function<juce::String (float)> valueText;
    float gripFontHeight = 11.0f;
    juce::Colour gripColour { 0xffb9a6ffu };
    float typingScale = 1.0f;
    bool logarithmic = false;
    std::function<void (bool)> onGesture;

    juce::RangedAudioParameter& parameter;
    juce::RangedAudioParameter* switchParameter;
    const float minimum, maximum;
    const bool offAtBottom;
    std::unique_ptr<juce::ParameterAttachment> attachment, switchAttachment;

    bool faderStyle = false;
    bool valueStrip = false;
    bool stripHovered = false;
    juce::String caption;
    juce::Colour faderColour { 0xff9778ffu };
    float grabOffset = 0.0f;
    bool dragging = false;
    bool popupClick = false;
    int clickSerial = 0;
    bool fromEditor = false;
    bool listeningToEditor = false;
    meterrail::GripEditor editor;

    // Opens typed entry over the box of the parent.
    void openTypingIn (juce::Component& parent, juce::Rectangle<int> box);
    // The value text: valueText's, else a whole number or one decimal, "+" above 0.05.
    static juce::String formatValue (const std::function<juce::String (float)>& valueText, float value);
    // Sets the value (clamped) as one complete gesture and switches the switch on.
    void setValueFromUser (float value);

    // The band along which the value runs, and the mapping between value and position in it.
    juce::Rectangle<float> valueTrack() const;
    float positionOf (float value) const; // 0 at the bottom, 1 at the top
    float valueAtY (float y) const;
    // The switch is off and the rail shows "OFF" at the bottom.
    bool showsOff() const;
    float value() const;
    float gripCentre() const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // What a single click does once its 300 ms have passed (public for tests that call it).
    void deferredClick (int serial, bool hitValue, juce::Point<int> screenPoint);

private:
    DelayedCalls clickWaits; // the single clicks' delays, dropped with the rail

    void updateHover (juce::Point<float> at);
    int stripHeight() const;
    bool switchOn() const;
};

// Draws the text centred in the box in the faceplate typeface at 13 px, spread up to `maxTracking`.
void drawSpreadText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float maxTracking);
} // namespace kestruneamp
