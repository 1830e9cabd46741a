#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;
class OctaveScopeFeed;

// The small oscilloscope of the OCTAVE block: the newest four periods of 41.2 Hz of the signal
// entering the octave, drawn as a band of per-column minima and maxima scaled to a slowly
// relaxing peak. It copies the render chain's octave ring on its 30 Hz timer and repaints only
// when something new arrived; it tells the chain it is watched while it is showing. Message thread.
class OctaveScope : public juce::Component, private juce::Timer
{
public:
    explicit OctaveScope (AmpProcessor& processor);
    ~OctaveScope() override;

    static const juce::Colour& ground; // the panel behind the band

    // Copies the ring, picks the window, updates the scale and repaints (when new samples came).
    void analyse();
    // Of n samples copied up to the written total u, those the writer had not reached by the time
    // its pending total read p; the excess at the front is dropped.
    static int validAfterCopy (int n, std::uint32_t u, std::uint32_t p) noexcept;

    void timerCallback() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;

    int validSamples() const noexcept { return validCount; }
    double shownWindowStart() const noexcept { return windowStart; }
    double shownWindowLength() const noexcept { return windowLength; }
    float displayScale() const noexcept { return peak; }
    const std::vector<float>& inputCopy() const noexcept { return dryCopy; }

private:
    void setShowing (bool s);

    OctaveScopeFeed& feed; // written by the audio thread; read through its atomics
    std::vector<float> dryCopy, octaveCopy;
    std::vector<float> bandTop, bandBottom;
    int validCount = 0;
    double rate = 0.0;
    double windowStart = 0.0, windowLength = 0.0;
    std::uint32_t lastWritten = 0;
    bool showing = false;
    float peak = 0.001f;
    juce::Path band;
};
} // namespace kestruneamp
