#pragma once

#include "chain/LoadReport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kestruneamp
{
class AmpProcessor;

// The DSP load report: a history graph of the total load, one row per stage of the chain with its
// smoothed mean and its worst value, the overrun count, RESET (worst values, overruns and history
// start over; means stay) and COPY (a plain-text report on the clipboard). It only reads the load
// statistics the audio thread writes, without a lock, apart from the reset. The footer shows it in
// a call-out; a call-out or sheet owns it. Message thread only.
class LoadBreakdown : public juce::Component, private juce::Timer
{
public:
    explicit LoadBreakdown (AmpProcessor& processor);
    ~LoadBreakdown() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // The stages that have a row for the processor's product, in chain order.
    static std::array<bool, numStageSlots> rowsOf (const AmpProcessor& processor);
    // The stage's name, with " x2" for CHORUS, CAB and LIMIT when the chain runs two channels.
    static juce::String stageLabel (const AmpProcessor& processor, int slot);
    // The plain-text report COPY puts on the clipboard.
    static juce::String reportText (const AmpProcessor& processor);
    // A pill button: 78 × 24 at (x, y), highlighted in orange.
    static void drawPill (juce::Graphics& g, const juce::Font& font, int x, int y, const juce::String& text,
                          bool highlighted, juce::Colour secondary);

    // The owner may replace the colours after construction (the consoles use their own look).
    juce::Colour textColour { 0xffece9f6 };
    juce::Colour secondaryColour { 0xffa6a2bd };
    juce::Colour dimColour { 0xff6f6b86 };

    // Set by an owner that goes away while the panel may still be on screen (it stops the timer
    // too): the panel then neither paints, counts down nor reacts to clicks. One-way.
    bool detached = false;

    // Timer ticks left of "COPIED"; 0 when idle.
    int copiedTicks() const noexcept { return copiedCountdown; }
    void stopTicking() { stopTimer(); }

private:
    void timerCallback() override;

    AmpProcessor& processor;
    juce::Typeface::Ptr typeface;
    std::int32_t copiedCountdown = 0;
};
} // namespace kestruneamp
