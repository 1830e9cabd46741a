#pragma once

#include "kit/TunerDraw.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp
{
class TunerAnalysis;
class TunerReadout;
class TunerTrack;
struct TunerModeState;

// Edition A's tuner display: a rounded dark bar that shows what the tuner driver left in its
// records, with one of three faces picked on every paint (the string row while showPoly is set,
// else the strobe bands while the strobe is active, else the needle). It owns no tuner logic and
// only forwards a popup-menu click to the editor. Repaints at 30 Hz. Message thread only; the
// records are written by the tuner driver on the same thread.
class TunerStrip : public juce::Component, private juce::Timer
{
public:
    using Clock = juce::uint32 (*)();

    TunerStrip (const TunerTrack& track, const TunerReadout& readout, const TunerAnalysis& analysis,
                const TunerModeState& mode);
    ~TunerStrip() override;

    std::function<bool()> isMuted;
    std::function<void (juce::Point<int> screenPoint)> onMenu;
    std::function<void (const juce::MouseEvent&)> onClick;
    // The millisecond clock the mute mark blinks by (500 ms on, 500 ms off).
    Clock clock = &juce::Time::getMillisecondCounter;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override { repaint(); }

    // The string rows the poly face draws from the analyser's strings and result.
    tunerdraw::StringRows stringRows() const;

    // What the mono faces show: the note (locked by the strobe, else the nearest to the pitch),
    // its octave and deviation, the held mains hum, the in-tune flag and the needle's place
    // 0..100 across the scale.
    struct MonoReading
    {
        bool hasPitch = false;
        int note = 0;
        int octave = 0;
        double deviation = 0.0;
        int hum = 0;
        bool inTune = false;
        float needle = 50.0f;
    };
    MonoReading monoReading() const;

private:
    void paintMono (juce::Graphics& g, float w, float h);

    const TunerTrack& track;
    const TunerReadout& readout;
    const TunerAnalysis& analysis;
    const TunerModeState& mode;
    tunerdraw::Style style;
};
} // namespace kestruneamp
