#pragma once

#include "kit/AskedPicture.h"
#include "kit/TunerDraw.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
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
// only forwards a popup-menu click to the editor. Reads the records 30 times a second and repaints
// when what it shows has changed: a tuner with nothing to hear shows the same strip tick after
// tick. Message thread only; the records are written by the tuner driver on the same thread.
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
    // Repaints when what a paint would show differs from what the last repaint was asked to show.
    void timerCallback() override;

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

        bool operator== (const MonoReading&) const = default;
    };
    MonoReading monoReading() const;

    // Everything a paint draws from the records, the mute and the clock, and nothing it does not
    // draw: the mark's colour, the strobe bands' drift and the mute mark only where they show.
    struct Shown
    {
        enum Face
        {
            needle,
            strobe,
            stringRow
        };
        Face face = needle;
        tunerdraw::StringRows rows;
        MonoReading reading;
        juce::String centsText;
        juce::Colour mark;
        bool muteMark = false;
        std::array<double, 9> bands {}; // each band's display phase, drift rate and level

        bool operator== (const Shown&) const = default;
    };
    Shown shown() const;

    // The cents text for a deviation: "+3 C", "0 C", "-12 C".
    static juce::String centsText (double deviation);

private:
    void paintMono (juce::Graphics& g, float w, float h);
    // The needle's and the strobe marks' colour.
    juce::Colour markColour (const MonoReading& reading) const;
    // The needle face's blinking speaker: muted, in the clock's lit half-second.
    bool muteMarkLit() const;

    const TunerTrack& track;
    const TunerReadout& readout;
    const TunerAnalysis& analysis;
    const TunerModeState& mode;
    tunerdraw::Style style;
    AskedPicture<Shown> asked;
};
} // namespace kestruneamp
