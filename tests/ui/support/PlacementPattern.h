#pragma once

#include "ScopedVariable.h"

#include "face/FaceLayout.h"

#include <juce_graphics/juce_graphics.h>

// The placement pattern: a dashboard that marks the console's fixed places instead of dressing
// them, for the golden images that must see a control or a cut land off its place. A vertical
// gradient, a rim round the glass, outlines round the drive knob, the tone knobs' row and the keys,
// a cross in every key hole; edition D's carries the printed parts its amp picture cuts, covers and
// moves, each where the picture expects it, and the parts of another console's face that the
// picture covers in a loud colour. None of its marks may show in the shipped art.
namespace kestrune::testing
{
inline const juce::Colour placementOutline { 0xFFFF8A3Du }; // the outlines and crosses
inline const juce::Colour placementForeign { 0xFFE0407Au }; // what edition D's picture covers

// How one edition's pattern is drawn.
struct PlacementStyle
{
    juce::Colour panelTop, panelBottom; // the panel's vertical gradient
    juce::Colour bezel;                 // the rim round the glass
    juce::Rectangle<float> sceneWindow; // left transparent, in design units
    bool dial = false;                  // edition B's dial under the window, left of the panel
};

// The pattern over the places.
juce::Image placementPattern (const kestruneamp::face::Places& places, const PlacementStyle& style);

// Edition D's pattern: the common one with the printed parts its amp picture cuts, covers and
// moves (the middle band's two panels drawn in each other's place, the fader and vertical slots,
// the switch tracks, the brand and cabinet plates, the big knob's ring drawn small) and the
// foreign parts it covers.
juce::Image cindralPlacementPattern (const kestruneamp::face::Places& places, const PlacementStyle& style);

// The patterns of editions D and C in their colours.
juce::Image cindralPattern();
juce::Image marlunePattern();

// An art folder named by an edition's art variable for the object's life: a copy of `seed` (when
// it is a folder) with the dashboard given written over its "dashboard.webp". Removed afterwards.
class ScopedArtFolder
{
public:
    ScopedArtFolder (const char* variable, const juce::Image& dashboard, const juce::File& seed = {});
    ~ScopedArtFolder();

    const juce::File folder;

private:
    ScopedVariable named;
};
} // namespace kestrune::testing
