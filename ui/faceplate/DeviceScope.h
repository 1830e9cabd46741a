#pragma once

#include "ToneAnalyser.h"
#include "ToneView.h"
#include "kit/LiveSpectrum.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace kestruneamp
{
class AmpScopeFeed;

// The AMP block's picture: what the captured amplifier does to the bass signal, drawn from the amp
// scope feed the audio thread fills without locks. Each scope keeps one picture mode for its life:
// SHAPE (the last stretch of input and output, triggered on a rising zero crossing), ENVELOPE
// (their peak envelopes in dB), TRANSFER (output against input) and WAVE (a scrolling three-second
// level history); EQ draws only the frame, the panel's curve covering it. Repaints at 60 Hz from
// its own timer. Message thread only; the feed is read through its atomic accessors.
class DeviceScope : public juce::Component, private juce::Timer
{
public:
    enum Mode
    {
        shape = 0,
        envelope = 1,
        transfer = 2,
        tone = 3,
        wave = 4,
        device = 5,
        photo = 6,
        eq = 7
    };

    static constexpr int windowSize = 2048;

    // The shown stretch of SHAPE: samples [start, end) at the scale that brings the peak to 92 %.
    struct ShapeTrace
    {
        int start = 0, end = 0;
        float scale = 1.0f;
    };

    DeviceScope (AmpScopeFeed& feed, std::function<double (double)> response);
    ~DeviceScope() override;

    void paint (juce::Graphics&) override;
    void tick() { timerCallback(); }

    // Copies the feed's transfer ring oldest first and levels the output to the input's energy;
    // false (window unchanged) before anything was written or when a write overlapped the copy.
    bool takeWindow();
    const std::array<float, windowSize>& dryWindow() const noexcept { return dry; }
    const std::array<float, windowSize>& wetWindow() const noexcept { return wet; }
    bool hasWindow() const noexcept { return windowValid; }

    static ShapeTrace shapeTrace (const std::array<float, windowSize>& dry, const std::array<float, windowSize>& wet);

    int mode = shape;
    bool half = false;
    std::function<double (double)> response;

    // TONE: the block's first spectrum tap (not owned; null for none), the order its frames are
    // wanted at (11 live spectrum, 14 tone analyser), the rate their bins stand for and the
    // product's show-spectra flag (null: shown). Written by the owner, message thread.
    LiveSpectrum::Tap* tap = nullptr;
    int wantedOrder = 11;
    double sampleRate = 48000.0;
    const std::atomic<bool>* showSpectra = nullptr;
    LiveSpectrum spectrum;
    ToneAnalyser toneAnalyser;
    ToneView toneView;

private:
    void timerCallback() override;
    void paintShape (juce::Graphics&, juce::Rectangle<float> inner);
    void paintEnvelope (juce::Graphics&, juce::Rectangle<float> inner);
    void paintTransfer (juce::Graphics&, juce::Rectangle<float> inner);
    void paintWave (juce::Graphics&, juce::Rectangle<float> inner);
    // TONE's hand-off: a waiting frame of the wanted order is analysed; anything else decays.
    void tickTone();
    bool shownOnScreen() const;
    void paintLevelGrid (juce::Graphics&, juce::Rectangle<float> band, bool labelled);

    AmpScopeFeed& feed;
    std::array<float, windowSize> dry {}, wet {};
    bool windowValid = false;
    std::array<std::array<float, 4>, 4096> columns {}; // dry min, dry max, wet min, wet max
};
} // namespace kestruneamp
