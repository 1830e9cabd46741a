#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::face
{
// A level meter of the console face: 26 bars, or n dots, from −60 dB (empty) to +6 dB (full). The
// shown level follows rises at once and falls 1.3 dB per 30 Hz tick; it repaints only when the
// level moves by more than 0.05 dB. It takes no clicks. Message thread; the source must be cheap.
class SegmentMeter : public juce::Component, public juce::Timer
{
public:
    // The level in decibels, read each tick.
    explicit SegmentMeter (std::function<float()> source);
    ~SegmentMeter() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    std::function<float()> source;
    float level = -90.0f;
    int segments = 0; // 0: 26 bars; n above 0: n dots
    float dotSize = 0.0f;

    // A segment's colour by its place 0..1 up the meter.
    static juce::Colour segmentColour (float f);
    // The bars' side margin for a width.
    static float sideMargin (float width);
};
} // namespace kestruneamp::face
