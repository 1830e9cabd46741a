#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// Where an edition puts the console's controls on the face and how they look: two records each
// console edition hands the console (Places, copied; Look, whose images must outlive the console),
// and the rules that turn their fields into component bounds. Everything is in design units of the
// one 1672 × 941 face (x to the right, y downward), which the console scales as a whole; text
// heights are pixel sizes at the opening width of 1024 times 1672/1024. Message thread.
namespace kestruneamp::face
{
// The face's design size.
inline constexpr float faceWidth = 1672.0f;
inline constexpr float faceHeight = 941.0f;

// Text heights in design units: 11 px (the load and memory legends' default), 12 px, and 13 px
// (the console's legend font) at the opening width.
inline constexpr float textHeight11 = 17.9609375f;
inline constexpr float textHeight12 = 19.59375f;
inline constexpr float textHeight13 = 21.2265625f;

// A row of equal items along a line (the tone knobs, the switch keys), placed by layoutRow.
struct Row
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f; // the row's rectangle
    float pitch = 0.0f;                                    // distance between item centres at full scale
    float itemWidth = 0.0f;                                // one item's width at full scale
    float leastScale = 1.0f;                               // the smallest scale the row shrinks to
    bool spread = false;                                   // fewer items than fit at full scale spread over the row's room
};

// The lettering colours of the legends (and of the edition widgets).
struct Ink
{
    juce::Colour text;       // the legends' first text; the base of the derived status colour
    juce::Colour value;      // the legends' second text; the load legend's warm colour
    juce::Colour state;      // the tap legend's first text; the load legend's hot colour
    juce::Colour below;      // each text drawn again one unit lower (transparent: none)
    float leastAlpha = 0.0f; // derived status colours take at least 0.85 of full alpha, more when this is higher
    juce::Colour above;      // each text drawn again one unit higher (transparent: none)
    float weight = 0.0f;     // the glyph outline weight (0: plain text)

    bool operator== (const Ink&) const = default;
};

// Where the console's controls sit. A field an edition does not set is 0, false, empty or null,
// but for the defaults written here.
struct Places
{
    juce::Rectangle<float> drive; // the drive knob
    Row tones;                    // the tone knobs' row
    float toneKnobSize = 0.0f;    // a tone knob's side at full scale
    float toneLabelTop = 0.0f;    // a tone legend's top is this plus toneLabelShift minus 14; it is 28 high
    float toneTextHeight = 0.0f;  // the editions' tone legend text height; the face layout does not read it
    float toneLabelShift = 0.0f;
    float markHeight = 16.0f;                          // text height of the markings' labels
    std::array<juce::Point<float>, 2> keys {};         // centres of the high-pass and low-pass keys
    float keySize = 34.0f;                             // a key's side without width or height; a switch key's side at full scale
    float keyWidth = 0.0f, keyHeight = 0.0f;           // the filter keys' size; 0 means keySize
    Row switches;                                      // the channel switch keys' row
    float switchBarLeft = 0.0f, switchBarRight = 0.0f; // how far the key bar reaches past the first and last key
    float switchBarHeight = 0.0f;                      // the bar's height; 0: no bar
    float switchLabelTop = 0.0f;                       // the switch words' upper line
    float switchWordLine = 0.0f;                       // their lower line
    float switchWordWidth = 120.0f;                    // a switch word's width
    bool switchLinesAlternate = false;                 // words alternate between the two lines
    bool switchWordsOnKeys = false;                    // words sit on the keys
    std::array<juce::Point<float>, 6> holes {};        // centres of the undo, redo and register A to D keys
    float holeKeySize = 0.0f;                          // such a key's side when its rectangle is empty
    juce::Rectangle<float> undo, redo;
    std::array<juce::Rectangle<float>, 4> registers {};
    bool showPlates = false;                              // the delay and reverb section: their plates and the reverb, cabinet and delay legends
    bool showFilterKeys = false;                          // the two filter keys are shown and bound
    std::array<juce::Rectangle<float>, 3> sliders {};     // the reverb, delay and cabinet plates
    std::array<juce::Rectangle<float>, 3> sliderNames {}; // the reverb legend, the delay readout, the cabinet legend
    float sliderCapAngle = 0.0f;
    float sliderCapLength = 0.0f; // 0: from the plate's height
    float faderCapLength = 0.0f;
    float faderCapSquash = 0.0f;
    juce::Rectangle<float> inMeter, inFader, outMeter, outFader;
    struct MeterDots
    {
        int count = 0;     // 0: bars
        float size = 0.0f; // a dot's size
    } meterDots;
    float lampDot = 0.0f; // a lamp's size without art
    juce::Rectangle<float> tuner;
    std::array<juce::Rectangle<float>, 4> lamps {}; // input clip, output clip, gate, limiter
    std::vector<juce::Point<float>> emblemFace;     // the emblem's outline, in order
    juce::Rectangle<float> emblemMark;
    juce::Rectangle<float> version, load, memory, preset;
    juce::Rectangle<float> gateDoor, limiterDoor;        // the gate legend and the output (limiter) legend
    float gateDoorAngle = 0.0f, limiterDoorAngle = 0.0f; // radians, about the rectangle's centre
    bool doorsFit = false;                               // the gate and output legends squeeze their text to fit
    const char* limiterDoorText = nullptr;               // the output legend's value
    float readingPx = textHeight11;                      // text height of the load and memory legends
    bool readingsFit = false;                            // the load, memory and preset legends squeeze their text
    juce::Colour statusColour;                           // the version, load, memory and preset legends; transparent: derived from the ink
    bool presetLabel = false;                            // the preset legend reads "PRESET" and the name; else "PRESET" alone
    bool tunerStrip = false;                             // the tuner is a one-line strip
    juce::Point<float> pivot;                            // a needle dial's geometry, for the web export only
    float reach = 0.0f;
    float sweep = 0.0f;
    juce::Rectangle<float> window;
    bool tunerMenuOnClick = false; // a click on the tuner opens its menu; else it switches tuner_on
};

// A knob's pointer pill as fractions of the knob's radius.
struct KnobPointer
{
    float inner = 0.0f; // where it starts
    float outer = 0.0f; // where it ends
    float width = 0.0f; // its thickness

    bool operator== (const KnobPointer&) const = default;
};

// How the console's controls look. The images belong to the edition and outlive the console.
struct Look
{
    const juce::Image* driveArt = nullptr;
    KnobPointer drivePointer;
    const juce::Image* toneArt = nullptr;
    KnobPointer tonePointer;
    const juce::Image* sliderCap = nullptr;
    const juce::Image* faderCap = nullptr;
    std::array<const juce::Image*, 4> lampArt {}; // each may be null
    const char* markSvg = nullptr;                // the emblem drawing shown in the about panel
    juce::String midiText;                        // the edition's MIDI command list
    juce::Colour handLight;                       // glow of the plate and fader caps under the hand
    Ink ink;
    juce::Colour emblemTint;
};

//==============================================================================
// The placement rules.

// A rectangle's x, y, width and height each rounded to the nearest whole unit, halves to even.
juce::Rectangle<int> roundedBounds (juce::Rectangle<float> area);

// Key hole 0 undo, 1 redo, 2 to 5 the registers A to D: its rectangle when that has a width and a
// height above 0, else a holeKeySize square on its centre in holes.
juce::Rectangle<int> holeKeyBounds (const Places& places, int hole);

// Filter key 0 (high-pass) or 1 (low-pass): keyWidth by keyHeight (keySize for either when 0 or
// less) centred on its point in keys.
juce::Rectangle<int> filterKeyBounds (const Places& places, int key);

// The gate or output legend's turn by its angle about the centre of its rectangle; the identity
// for an angle of 0.
juce::AffineTransform doorTransform (juce::Rectangle<float> door, float angle);

// The emblem's bounds: its outline's bounding box grown by 6 on every side, as the smallest
// whole-unit rectangle that holds it. Empty without an outline.
juce::Rectangle<int> emblemBounds (const std::vector<juce::Point<float>>& outline);

// The ink's text colour at alpha 255 × max (least alpha, 0.85), rounded (the gate and output
// legends' value colour); and the status legends' colour: statusColour unless it is fully
// transparent, then that same derived colour.
juce::Colour inkStatusColour (const Ink& ink);
juce::Colour statusColourOf (const Places& places, const Ink& ink);

// The output legend's value text; empty for none.
juce::String limiterDoorValue (const Places& places);
} // namespace kestruneamp::face
