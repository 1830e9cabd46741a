#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// Edition B letters its lower panel with small vector pictograms instead of words (a ramp for
// DRIVE, a sparkle for PRESENCE, sine waves for the tone bands…). Here are those pictograms, their
// drawing and bounds, the panel's texts in the edition's B612 typeface, the plates behind words and
// keys, and the lit-panel painter that draws any panel lettering as shadow, glow and ink so that it
// can light up with the world. Message thread (paint code); the typefaces are made once per process.
namespace kestruneamp::quor::glyphs
{
// A glyph is drawn around its own origin in units spanning about −15..15 across and −9..9 down, y
// growing downwards; drawing maps one unit to `size` face units.
enum Kind : int
{
    Drive,
    Presence,
    Blend,
    Bass,
    Middle,
    Treble,
    Octave,
    Chorus,
    Reverb,
    Output,
    Compressor,
    Input,
    Slow,
    Fast,
    TurnAnticlockwise,
    TurnClockwise,
    kindCount
};

struct Stroke
{
    juce::Path path;
    float width = 0.0f; // glyph units
};

// One glyph's geometry, built afresh on every call; empty for a kind outside 0..15.
struct Parts
{
    std::vector<Stroke> strokes;
    std::vector<juce::Path> fills;
};
Parts partsOf (int kind);

// The glyph at `at`, scaled by `size`: its fills, then its strokes (curved joints, round caps).
void drawGlyph (juce::Graphics& g, int kind, juce::Colour colour, juce::Point<float> at, float size);

// The face-space bounds of the glyph as drawGlyph draws it, strokes grown by half their width; an
// empty rectangle at `at` for a kind outside 0..15.
juce::Rectangle<float> glyphBounds (int kind, juce::Point<float> at, float size);

// One line of text in the edition's B612 (bold or regular) at `height` face units with extra
// kerning 0.02, on the baseline: justification 0 centres it on x, 2 ends it at x, 1 (and any other
// value) starts it at x.
void drawText (juce::Graphics& g, const juce::String& text, juce::Colour colour, int justification, bool bold, float x,
               float baseline, float height);

// The plate behind a word or a key: a rounded body inset by 3, outlined in `outline` (1.8 wide)
// when it has alpha, else in the plate grey, with a highlight line along its top.
void drawPlate (juce::Graphics& g, bool pressed, juce::Colour outline, juce::Rectangle<float> area);

// Draws panel lettering: `ink` (graphics, colour, shadow pass) is called for a shadow below 1 glow,
// into a blurred glow mask above 0 glow, and always for the ink itself, in that order. `glow` is
// clamped to 0..1; `area` bounds the glow. `ink` must not be empty.
using PanelInk = std::function<void (juce::Graphics&, juce::Colour, bool)>;
void drawLitPanel (juce::Graphics& g, const PanelInk& ink, juce::Rectangle<float> area, float glow);

// Blurs a single-channel image in place: every pixel becomes the mean of the (2r + 1)² pixels
// around it, rounded to the nearest level, with the image's edges repeated outwards. Nothing for a
// radius below 1 or an image of another format.
void boxBlur (juce::Image& image, int radius);
} // namespace kestruneamp::quor::glyphs
