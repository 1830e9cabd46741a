#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace wendmark::appkit
{
// The picture of the chosen impulse response in the cabinet block: its peak envelope over a
// zoomable window from its start, the trim point that shortens it, and on the same area the
// curves of the cabinet's high-pass and low-pass filters with draggable handles. The owner loads
// responses, mirrors its parameters into the public state below and repaints; the view reports
// the user's edits through the callbacks. The window glides to its target on a 60 Hz timer that
// runs only while it moves. Message thread only.
class IrWaveView : public juce::Component, private juce::Timer
{
public:
    static constexpr int envelopeBins = 512;
    enum Target
    {
        none = 0,
        trimTarget = 1,
        highPassTarget = 2,
        lowPassTarget = 3
    };

    IrWaveView();
    ~IrWaveView() override;

    // Decodes a WAV or AIFF response (at most its first 20 s) into the peak samples, the length
    // and both info lines, with the trim released; bytes that cannot be read clear the view.
    void loadImpulseResponse (const void* bytes, std::size_t size);
    // The envelope of the visible window, 512 bins normalised to 1, from the peak samples.
    void rebuildEnvelope();
    // Glides the window to the target (ms; 0 or the length or more: the whole response), pulling
    // an active trim point into it.
    void setViewWindow (double targetMs);
    // The same glide without touching the trim.
    void glideTo (double targetMs);

    // The window the view draws: a value in (0, length], else the length.
    double effectiveWindow (double window) const noexcept;
    // What a pointer at x would grab (Target).
    int targetAt (float x) const noexcept;
    // The x of a filter handle at a frequency, and the curve's y there.
    float handleX (float hz) const noexcept;
    float curveY (float hz) const noexcept;
    // Where the info line's text and the level labels' texts lie; empty while no response is
    // loaded. A picture laid over the view keeps clear of them.
    juce::Rectangle<float> infoTextArea() const;
    juce::Rectangle<float> levelLabelArea() const;
    // One animation tick, as the timer runs it; whether the window still moves.
    void tick() { timerCallback(); }
    bool isAnimating() const noexcept { return isTimerRunning(); }

    std::vector<float> peakSamples; // per sample, the largest magnitude over the channels
    std::vector<float> envelope;    // of the visible window; empty when no response is loaded
    double lengthMs = 0.0;
    double currentWindowMs = 0.0, targetWindowMs = 0.0;
    float trimFraction = 1.0f;
    bool trimOn = false, manualTrim = false;
    bool dbScale = true;
    float dbFloor = -48.0f;
    bool filterHandles = false;
    bool hpfOn = false, lpfOn = false;
    float hpfHz = 80.0f, hpfLowest = 30.0f, hpfHighest = 180.0f;
    float lpfHz = 7000.0f, lpfLowest = 4000.0f, lpfHighest = 12000.0f;
    int hpfSlope = 12, lpfSlope = 12; // dB per octave
    bool autoZoom = true;
    bool shortInfo = false;
    juce::String infoLine, shortInfoLine;
    double zoomExponent = 0.06;
    juce::Colour hpfColour { 0xffff8a3du }, lpfColour { 0xff9778ffu }, filterFill { 0xff9778ffu };
    juce::Colour envelopeColour { 0x00000000u }, accent { 0xff7c4dffu };
    int dragTarget = none, hoverTarget = none;
    float dragReferenceY = 0.0f;

    std::function<void (float)> onTrimMoved;
    std::function<void (bool, float)> onHighPassMoved, onLowPassMoved;
    std::function<void (int)> onHighPassSlopeStep, onLowPassSlopeStep;
    std::function<void()> onTrimMenu;
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> overlayPainter;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    // A level line's label and its distance from the middle, for an envelope half-height k.
    struct LevelLine
    {
        const char* text;
        float d;
    };
    std::array<LevelLine, 3> levelLines (float k) const;

    void timerCallback() override;
    void clear();
    void dragTo (juce::Point<float> at, bool free);
    float trimX() const noexcept;
    float filterGain (float hz) const noexcept;
    void paintGrid (juce::Graphics& g, float w, float cy, float k) const;
    void paintFilters (juce::Graphics& g, float w, float h, bool gripDrawn) const;
    void paintBubble (juce::Graphics& g, float w, float h, float cy) const;
};
} // namespace wendmark::appkit
