#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The hardware the console editions' dashboards are drawn with: the panel's material, engraved
// lines and words, screws and rivets, raised plates, the frame round the glass and the recessed
// seats the console's controls stand in. Everything is lit from above. A seat is a dark floor
// ringed by a lit rim that runs round it at one distance, so the seat shows where its control
// belongs and a control standing off it shows. Drawn from constants: the same calls give the same
// pixels.
namespace kestruneamp::editionart
{
using Area = juce::Rectangle<float>;

// One edition's finish: the colours its panel hardware is drawn in.
struct Finish
{
    juce::Colour top, bottom; // the panel's paint at the face's top and bottom
    juce::Colour floor;       // the floor of seats, slots and windows
    juce::Colour rim;         // the lit rims round seats and the glass
    juce::Colour shade;       // the dark side of engraved lines, and shadows
    juce::Colour light;       // the lit side of engraved lines, and highlights
    juce::Colour plate;       // raised plates
    juce::Colour metal;       // screw heads and rivets
    juce::Colour ink;         // engraved ticks and words
    float sheen = 6.0f;       // how many colour steps lighter the middle of the face is than its sides
    float streaks = 0.0f;     // depth of the brushed streaks in colour steps; 0 for a painted panel
    float grain = 0.0f;       // depth of the paint's fine grain in colour steps
    juce::uint32 seed = 1;    // the streaks' pattern
};

// A rounded rectangle: a circle when its corner is half its side.
struct Outline
{
    Area area;
    float corner = 0.0f;

    juce::Path path() const;
    Outline reduced (float amount) const;
    Outline expanded (float amount) const { return reduced (-amount); }
    Outline translated (float dx, float dy) const { return { area.translated (dx, dy), corner }; }
};

Outline circle (juce::Point<float> centre, float radius);
Outline rounded (Area area); // a slot: corners of half its shorter side

// Fills the area of the picture with the finish's panel: its paint falling from the area's top to
// its bottom, lighter towards the middle of the face, and its brushed streaks.
void paintPanel (juce::Image& picture, const Finish& finish, juce::Rectangle<int> area);

// Swaps two equal areas of whole pixels.
void swapAreas (juce::Image& picture, juce::Rectangle<int> a, juce::Rectangle<int> b);

// Makes the glass see-through: every pixel inside the outline cleared, its edge smoothed.
void cutGlass (juce::Image& picture, const Outline& glass);

// An engraved line: its dark cut and, one unit below it, the lit lower wall.
void engraveLine (juce::Graphics& g, juce::Line<float> line, const Finish& finish, float width = 1.2f);
// An engraved outline, drawn the same way.
void engraveOutline (juce::Graphics& g, const Outline& outline, const Finish& finish, float width = 1.2f);

// A screw head seated in the panel, its slot turned by `turn` quarter turns of a degree-step.
void screw (juce::Graphics& g, juce::Point<float> centre, float radius, const Finish& finish, int turn);
// A domed rivet.
void rivet (juce::Graphics& g, juce::Point<float> centre, float radius, const Finish& finish);

// A raised plate: its face lighter at the top, a lit top edge, a dark lower edge and a shadow
// below; screws at its ends when `screws` is set.
void raisedPlate (juce::Graphics& g, const Outline& outline, const Finish& finish, bool screws = false, float screwRadius = 4.0f);

// A recessed plate sunk into the panel: a darker face, shadowed at its top edge, lit at its lower
// edge. Not a seat: its face is the panel's own colour, only darker.
void sunkenPlate (juce::Graphics& g, const Outline& outline, const Finish& finish, float depth = 0.25f);

// A seat: within the outline a lit rim `rimWidth` wide, inside it the dark floor, shadowed under
// its upper edge; a fine dark cut round the outside.
void seat (juce::Graphics& g, const Outline& outline, const Finish& finish, float rimWidth = 2.0f);

// The seat of a knob whose drawn size (its ring included) reaches `radius`: the floor reaches a
// little beyond it.
void knobSeat (juce::Graphics& g, juce::Point<float> centre, float radius, const Finish& finish);

// Engraved ticks round a knob: at the knob's eleven stops from 135 degrees left of the top to 135
// degrees right of it, from `inner` to `outer` (longer at the ends and the middle), leaving out the
// stops that `keep` refuses (given the stop's number).
void knobTicks (juce::Graphics& g, juce::Point<float> centre, float inner, float outer, const Finish& finish,
                const std::function<bool (int)>& keep = {});

// The well the emblem stands in: the outline's polygon, its corners rounded, sunk into the panel.
void emblemWell (juce::Graphics& g, const std::vector<juce::Point<float>>& outline, const Finish& finish);

// A seam between two plates of the panel: an engraved line with a row of rivets beside it, about
// `pitch` apart from one end to the other.
void rivetedSeam (juce::Graphics& g, juce::Line<float> seam, const Finish& finish, float pitch, float radius = 2.6f);

// A word engraved into the panel, centred in the box, in the app font at the height.
void engraveWord (juce::Graphics& g, const juce::String& text, Area box, float height, juce::Colour colour, const Finish& finish,
                  float kerning = 0.12f);

// The frame round the glass: the glass (cleared to transparent by the caller) framed by a bevel
// whose inner edge catches the light, a dark gasket at the glass and a groove where the frame
// meets the panel.
void glassFrame (juce::Graphics& g, Area glass, Area frame, const Finish& finish);
} // namespace kestruneamp::editionart
