#pragma once

#include "kit/TunerDraw.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <optional>

namespace kestruneamp
{
class TunerAnalysis;
class TunerReadout;
class TunerTrack;
struct TunerModeState;
} // namespace kestruneamp

namespace kestruneamp::face
{
// The console's tuner strip: the tuner's state word ("ON", "MUTE", "OFF"), the note or the mains
// hum, and a needle over a cents scale, strobe bands or, in the poly display, one cell per string.
// It only reads the processor's tuner records (written by the tuner driver on the same thread),
// 30 times a second, and repaints itself when what it shows has changed: behind a console's GL
// context every repaint costs a frame of the whole editor, and a tuner at rest shows the same
// strip tick after tick. It takes no clicks. The console owns it and keeps `on` and `muted` in
// step with the tuner's parameters. Message thread.
class TunerFace : public juce::Component, public juce::Timer
{
public:
    // The processor's tuner records; `mode` says whether the poly display shows.
    TunerFace (const TunerTrack& track, const TunerReadout& readout, const TunerAnalysis& analysis, const TunerModeState& mode);
    ~TunerFace() override;

    void paint (juce::Graphics&) override;
    // Repaints when what a paint would show differs from what the last repaint was asked to show.
    void timerCallback() override;

    // What a paint shows of the mono displays, read afresh from the records.
    struct Reading
    {
        bool lit = false;          // on, with a detected pitch
        int note = 0;              // MIDI note
        juce::String noteText;     // name and octave, e.g. "E1", "C-1"
        float cents = 0.0f;        // clamped to -50..50
        bool inTune = false;       // a pitch within 2.5 cents
        juce::String humLabel;     // "HUM 50" while hum is heard, else empty
        juce::String stateWord;    // "ON", "MUTE" or "OFF"
        juce::Colour stateColour;  // orange when on, accent when off
        juce::Colour needleColour; // green blended toward orange, faint with hum
        juce::Colour strobeColour; // as the needle, accent light at 0x66 with hum
    };
    Reading reading() const;
    // The string row of the poly display: every cell in state 0 while the tuner is off.
    tunerdraw::StringRows stringRows() const;

    // Everything a paint draws from the records and the switches, and nothing it does not draw
    // (the needle's place only while lit, the strobe bands' drift only while lit and shown).
    struct Shown
    {
        juce::String stateWord, noteText, humLabel;
        juce::Colour stateColour, indicator;
        bool poly = false, strobe = false, lit = false, inTune = false;
        float cents = 0.0f;
        std::array<std::int32_t, 6> notes {};
        std::array<std::uint8_t, 6> states {};
        std::array<float, 6> rowCents {};
        std::array<bool, 6> rowInTune {}, rowSharp {};
        std::int32_t rows = 0;
        std::array<double, 9> bands {}; // each band's display phase, drift rate and level

        bool operator== (const Shown&) const = default;
    };
    Shown shown() const;
    // The style the string row is drawn with.
    static tunerdraw::Style style();

    const TunerTrack* track;
    const TunerReadout* readout;
    const TunerAnalysis* analysis;
    const TunerModeState* mode;
    bool on = true;
    bool muted = false;

private:
    std::optional<Shown> asked; // what the last repaint of the timer was asked to show
};
} // namespace kestruneamp::face
