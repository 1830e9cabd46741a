#pragma once

#include "kit/AskedPicture.h"
#include "kit/MeterRail.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kestruneamp
{
// The IN or OUT column at an outer edge of edition A's editor: a falling level bar with its
// peak-hold line and clip lamp, a dB scale, an optional guard line (the gate threshold on IN, the
// limiter ceiling on OUT, while on) and a grip that shows and drags the side's trim over ±24 dB.
// A double click on the grip types the trim, elsewhere it resets it to 0 dB; a popup-menu click
// asks the editor for a menu. Its 30 Hz step moves the bar and the peak line and repaints when what
// the column shows has changed (a silent input shows the same column tick after tick). Message
// thread only; reads the audio thread's level and clears its clip latch by exchange.
class VolumeColumn : public juce::Component, private juce::Timer
{
public:
    enum class Side
    {
        in = 0,
        out = 1
    };

    VolumeColumn (Side side, const std::atomic<float>& level, std::atomic<bool>& clip, juce::RangedAudioParameter& trim);
    ~VolumeColumn() override;

    std::function<void (bool dragging)> onDragging;
    std::function<void (juce::Point<int> screenPoint)> onMenu;

    // The guard line's level (dB) and switch; every change repaints.
    void showGuard (juce::RangedAudioParameter& level, juce::RangedAudioParameter& on);

    // One 30 Hz step of the bar and the peak line, and a repaint when what a paint would show
    // changed; public so tests drive the clock.
    void timerCallback() override;

    // What a paint draws from the levels, the latch, the parameters and the pointer: the heights
    // of the bar's top and of the peak line, the guard line and the drag projection where they
    // are drawn, the trim and whether the grip is lit or dragged.
    struct Shown
    {
        float barTop = 0.0f;
        std::optional<float> peakY, guardY, projectionY;
        float trimDb = 0.0f;
        bool clipLit = false, dragging = false, hot = false;

        bool operator== (const Shown&) const = default;
    };
    Shown shown() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // The grip's text for a trim in dB: "0", "+0.1", "-3", "+2.5".
    static juce::String gripText (float trimDb);
    // The y of a level (dB) on the meter scale and of a trim (dB) on the trim scale.
    float levelY (float db) const noexcept;
    float trimY (float db) const noexcept;

    float shownDb() const noexcept { return displayDb; }
    float peakLineDb() const noexcept { return peakDb; }
    // Sets the shown level and the held peak (dB) and repaints; the web export's reference pictures.
    void showLevels (float levelDb, float peakLineDbValue)
    {
        displayDb = levelDb;
        peakDb = peakLineDbValue;
        repaint();
    }
    bool isDragging() const noexcept { return dragging; }
    meterrail::GripEditor& typedEntry() noexcept { return gripEditor; }

private:
    juce::Rectangle<float> meterArea() const noexcept;
    float trimDb() const;
    void setTrimAsGesture (float db);

    const Side side;
    const std::atomic<float>& level; // any thread (atomic), written by the audio thread
    std::atomic<bool>& clip;         // any thread (atomic): set by the audio thread, cleared here
    juce::RangedAudioParameter& trim;
    juce::RangedAudioParameter* guardLevel = nullptr;
    juce::RangedAudioParameter* guardOn = nullptr;
    std::unique_ptr<juce::ParameterAttachment> trimAttachment, guardLevelAttachment, guardOnAttachment;
    meterrail::GripEditor gripEditor;
    float displayDb = -90.0f;
    float peakDb = -90.0f;
    int holdTicks = 0;
    bool dragging = false;
    bool clickConsumed = false;
    float dragStartDb = 0.0f;
    float dragStartPeakDb = -90.0f;
    AskedPicture<Shown> asked;
};
} // namespace kestruneamp
