#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

// Finds the seats a console's controls stand in on a picture of its face (one pixel per design
// unit). A seat is a dark floor ringed by a lit rim: walking out from a control's centre over the
// floor, the first place clearly brighter than the floor at the centre is the rim. A round seat's
// centre is the circle through its rim on every side, a rectangular one's the middle between its
// rim on the left and right and above and below.
namespace kestrune::testing
{
// The centre of the round seat around `from`, when its rim lies within `reach` on every side.
std::optional<juce::Point<float>> roundSeatCentre (const juce::Image& face, juce::Point<float> from, float reach);

// The centre of the rectangular seat around `from`, when its rim lies within `reach` left, right,
// above and below.
std::optional<juce::Point<float>> rectangularSeatCentre (const juce::Image& face, juce::Point<float> from, float reach);

// One control of a console's face and the seat found for it.
struct SeatCheck
{
    juce::String control;                   // its kind and bounds, for the messages
    juce::Point<float> centre;              // its centre on the face
    std::optional<juce::Point<float>> seat; // the centre of the seat found round it
};

// A seat check for every visible control on the face component (knobs, faders, keys, the
// switches' tracks, levers, meters, lamps, gain columns, the tuner and the cabinet chooser), round
// for knobs and lamps, rectangular for the rest; `skip` leaves out the ones it returns true for.
std::vector<SeatCheck> checkSeats (juce::Component& face, const juce::Image& picture,
                                   const std::function<bool (juce::Component&)>& skip = {});
} // namespace kestrune::testing
