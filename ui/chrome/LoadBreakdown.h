#pragma once

#include "chain/LoadReport.h"
#include "kit/AskedPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kestruneamp
{
class AmpProcessor;

// The DSP load report: a history graph of the total load, one row per stage of the chain with its
// smoothed mean and its worst value, the overrun count, RESET (worst values, overruns and history
// start over; means stay) and COPY (a plain-text report on the clipboard). It only reads the load
// statistics the audio thread writes, without a lock, apart from the reset; its 15 Hz tick
// repaints it when what it shows has changed (with no audio running, nothing does). The footer
// shows it in a call-out; a call-out or sheet owns it. Message thread only.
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

    // What a paint draws from the report, the block switches and the chain: every figure, the
    // history in its order, which stage rows are lit, the channel count the labels name and
    // whether COPIED shows.
    struct Shown
    {
        std::array<float, numStageSlots> means {}, worsts {};
        std::array<float, LoadReport::historySize> history {};
        std::array<bool, numStageSlots> lit {};
        std::int32_t overruns = 0, head = 0;
        int workChannels = 0;
        bool copied = false;

        bool operator== (const Shown&) const = default;
    };
    Shown shown() const;
    // One tick: the COPIED countdown, and a repaint when what a paint would show changed.
    void tick() { timerCallback(); }
    void stopTicking() { stopTimer(); }

private:
    void timerCallback() override;

    AmpProcessor& processor;
    juce::Typeface::Ptr typeface;
    std::int32_t copiedCountdown = 0;
    AskedPicture<Shown> asked;
};
} // namespace kestruneamp
