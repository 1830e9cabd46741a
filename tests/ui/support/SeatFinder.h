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
// A round seat: the circle its rim starts on.
struct RoundSeat
{
    juce::Point<float> centre;
    float radius = 0.0f;
};

// The round seat around `from`, when its rim lies within `reach` on every side.
std::optional<RoundSeat> roundSeat (const juce::Image& face, juce::Point<float> from, float reach);

// The centre of the rectangular seat around `from`, when its rim lies within `reach` left, right,
// above and below.
std::optional<juce::Point<float>> rectangularSeatCentre (const juce::Image& face, juce::Point<float> from, float reach);

// One control of a console's face and the seat found for it.
struct SeatCheck
{
    juce::String control;                   // its kind and bounds, for the messages
    juce::Point<float> centre;              // its centre on the face
    std::optional<juce::Point<float>> seat; // the centre of the seat found round it
    float radius = 0.0f;                    // a round seat's radius to its rim
};

// A seat check for every visible control on the face component (knobs, faders, keys, the
// switches' tracks, levers, meters, lamps, gain columns, the tuner and the cabinet chooser), round
// for knobs and lamps, rectangular for the rest; `skip` leaves out the ones it returns true for.
std::vector<SeatCheck> checkSeats (juce::Component& face, const juce::Image& picture,
                                   const std::function<bool (juce::Component&)>& skip = {});

// The face's visible knob rings that reach beyond the floor of the round seat found round them
// (a ring the seat does not take in), each with its bounds; rings with no seat round them are
// left to the caller.
std::vector<juce::String> ringsOutsideTheirSeats (juce::Component& face, const std::vector<SeatCheck>& checks);
} // namespace kestrune::testing
