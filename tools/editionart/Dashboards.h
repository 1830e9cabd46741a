#pragma once

#include "face/FaceLayout.h"

// The dashboards of the edition art: 1672 × 941 pictures of the whole console face.
namespace kestruneamp::editionart
{
// How one edition's dashboard is drawn.
struct DashboardStyle
{
    juce::Colour panelTop, panelBottom; // the panel's vertical gradient
    juce::Colour outline;               // the outlines of the console's fixed places
    juce::Colour bezel;                 // the rim around the scene window
    juce::Rectangle<float> sceneWindow; // left transparent, in design units
    bool dial = false;                  // edition B's dial under the window, left of the panel
};

// The dashboard: the panel, its scene window cut out, the window's rim, and thin outlines at the
// drive knob, the tone knobs' row, the undo, redo and register keys and the key holes' centres of
// the Places record.
juce::Image dashboard (const face::Places& places, const DashboardStyle& style);
} // namespace kestruneamp::editionart

namespace kestruneamp::editionart
{
// Edition D's dashboard: the common one carrying the printed parts that edition D's amp picture
// cuts, covers and moves, each where the picture expects it (the two panels of the face's middle
// band drawn in each other's place, the fader and vertical slots, the switch tracks, the brand and
// cabinet plates, the big knob's ring drawn small, and parts of another console's face that the
// picture covers, in a loud colour), so that a cut taken from the wrong place shows.
juce::Image cindralDashboard (const face::Places& places, const DashboardStyle& style);
} // namespace kestruneamp::editionart
