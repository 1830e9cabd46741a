#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::face
{
// The abstract lever with detents that selects one of a few places (a channel): the place, a
// continuous position between places, the spring that carries the lever to its place at 60 Hz,
// the snap while dragging and the wheel step. Subclasses give the geometry (travelFor, placeAt),
// the drawing and the press, drag and release handling. The consoles' channel lever and edition A's
// channel lever both derive from it. Message thread only.
class DetentLever : public juce::Component, public juce::Timer
{
public:
    explicit DetentLever (int places);
    ~DetentLever() override;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // The coordinate along the travel where a position (in places) is drawn.
    virtual float travelFor (float position) const = 0;
    // The position for a coordinate, clamped to 0 .. places − 1 (0 with a single place).
    virtual float placeAt (float coordinate) const = 0;

    // The spring step (60 Hz).
    void timerCallback() override;

    // Moves the lever to the pointer: follows it without the spring, snapping within 0.22 of a place.
    void dragTo (float coordinate);

    // Sets place and target and lets the spring carry the lever there.
    void springTo (int newPlace);

    std::function<void (int)> onPlace;    // the lever was given another place
    std::function<void()> onRelease;      // subclasses: the user let the lever go
    std::function<void (float)> onTravel; // the position changed

    int places;
    int place = 0;
    bool dragging = false;
    float grabOffset = 0.0f;
    float position = 0.0f;
    float target = 0.0f;
    float velocity = 0.0f;
    float stiffness = 260.0f;
    float damping = 22.0f;
};
} // namespace kestruneamp::face
