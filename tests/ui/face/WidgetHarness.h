#pragma once

#include "BareProcessor.h"
#include "face/FaceLayout.h"
#include "platform/HighResolutionClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// What the face widget tests drive the widgets with: mouse events with a press position, a window
// without a display whose peer counts the repaints its children ask for and moves the one mouse
// over them, the clock the widgets read, and test pictures drawn in memory.
namespace kestrune::testing
{
// A mouse event at `position` whose press was at `pressedAt` (both in the target's coordinates).
juce::MouseEvent eventFrom (juce::Component& target, juce::Point<float> pressedAt, juce::Point<float> position,
                            juce::ModifierKeys modifiers = {}, bool dragged = true);

// A press at `from`, a drag to `to` and a release there.
void dragAcross (juce::Component& target, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys modifiers = {});

// A wheel step on the target.
void wheelOn (juce::Component& target, float deltaY, bool reversed = false);

// A desktop window that needs no display: its peer counts repaint requests and lets the tests move
// the main mouse (no button held) over its children, so hover states are real.
class CountingWindow : public juce::Component
{
public:
    explicit CountingWindow (int width, int height);
    ~CountingWindow() override;

    // Adds the widget at its bounds.
    void hold (juce::Component& widget);
    // Moves the mouse to a point of the window (outside it: away from every child).
    void moveMouseTo (juce::Point<float> point);
    // Moves the mouse onto the centre of a held widget.
    void hoverOver (juce::Component& widget);
    void moveMouseAway() { moveMouseTo ({ -100.0f, -100.0f }); }

    int repaints = 0;

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void* native) override;
};

// The clock the face widgets read, set by hand while a ManualClock lives.
class ManualClock
{
public:
    ManualClock();
    ~ManualClock();
    void setMs (double ms);
    void advanceMs (double ms) { setMs (nowMs() + ms); }
    static double nowMs();

private:
    wendmark::platform::HighResolutionClock::ScopedSource source;
};

// A knob picture: a grey disc of the given diameter on a transparent square with a margin, so its
// opaque box is smaller than the picture.
juce::Image knobPicture (int diameter, int margin);
// A cap picture: an upright grey bar with a light line across its middle, in a transparent margin.
juce::Image capPicture (int width, int height, int margin);
// A lamp picture: a red disc with a soft edge.
juce::Image lampPicture (int size);

// Paints each component at the scale into a board, side by side in the order given, with
// `gap` between them, on the face's dark ground.
juce::Image boardOf (std::initializer_list<juce::Component*> components, float scale, int gap = 6);

// The lettering colours the edition widget tests draw with: lilac text, orange active words, a dark
// copy below, least alpha 0.3.
kestruneamp::face::Ink editionInk();

// The gate's two parameters, "gate_on" and "gate_threshold", in a parameter state "state" on a bare
// processor: all a gate learner needs.
struct GateParameters : BareProcessor
{
    GateParameters();
    juce::AudioProcessorValueTreeState state;
};

// The golden folder of these tests.
juce::File faceGolden (const juce::String& name);
} // namespace kestrune::testing
