#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace kestruneamp
{
class TunerAnalysis;
class TunerReadout;
} // namespace kestruneamp

namespace kestruneamp::tunerdraw
{
// The string row, its cells and the strobe bands of the tuner displays: edition A's tuner strip and
// the consoles' tuner face draw them with their own style and rectangles. Everything drawn comes
// from the arguments. Message thread (paint code).

// What the string-row routines draw with.
struct Style
{
    juce::Font font;
    juce::Colour textColour { 0xffece9f6u };
    juce::Colour dimColour { 0xff6f6b86u };
    juce::Colour inTuneColour { 0xff5fc97au };
    juce::Colour farColour { 0xffff8a3du };
    juce::Colour scaleColour { juce::Colour (0xff9778ffu).withAlpha (static_cast<juce::uint8> (0x99)) };
    juce::Colour centreColour { 0xffb9a6ffu };
    float fullScaleCents = 25.0f;
    float markerWidth = 2.5f;
};

// The tuner strip's style: the faceplate typeface at 13 px with extra kerning 0.05.
Style stripStyle();

// One string as the row draws it.
struct StringRow
{
    std::int32_t note = -1; // MIDI note; -1 unset
    std::uint8_t state = 0; // 0 no reading, 1 seen not measurable, 2 within 100 cents, 3 further off
    float cents = 0.0f;     // -50..50, state 2 only
    bool inTune = false;    // state 2 within 2.5 cents
    bool sharp = false;     // states 2 and 3: above the target

    bool operator== (const StringRow&) const = default;
};

struct StringRows
{
    std::int32_t count = 0; // 0..6
    std::array<StringRow, 6> rows {};

    bool operator== (const StringRows&) const = default;
};

// The row of the analyser's strings (count clamped to 0..6) with its published readings: state 2
// gives the cents clamped to -50..50, in tune within 2.5 cents and sharp above 0; state 3 only
// sharp; state 1 only the state; anything else, or a string without a reading, state 0.
StringRows stringRowsFrom (const TunerAnalysis& analysis);

// "C" … "B" for the MIDI note (modulo 12 taken positive).
juce::String noteName (int midiNote);

void drawStringRow (juce::Graphics& g, const StringRows& rows, const Style& style, juce::Rectangle<float> area);
void drawStringCell (juce::Graphics& g, const StringRow& row, const Style& style, juce::Rectangle<float> cell,
                     float nameWidth);
void drawCellMarker (juce::Graphics& g, const StringRow& row, const Style& style, juce::Rectangle<float> area);

// The three strobe bands of the readout (band 0 at the bottom), blocks every `period` / speed px.
void drawStrobeBands (juce::Graphics& g, const TunerReadout& readout, bool hasSignal, juce::Colour mark,
                      juce::Colour band, juce::Colour glow, juce::Rectangle<float> area, float period, float gap);
} // namespace kestruneamp::tunerdraw
