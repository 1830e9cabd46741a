#pragma once

#include "ColumnFader.h"
#include "FaceLayout.h"
#include "Gestures.h"
#include "Readout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::cindral
{
// The console editions' cabinet chooser: a lying fader over the cabinet list with the cabinet's
// name and number in two readouts the owner places, and an optional gear button at the right
// (only with `onGear`). Dragging the fader picks cabinets as it passes them and commits the one it
// is let go on; a refresh 4 times a second brings the readouts and, unless dragged, the fader in
// step with the sources. A popup click on it or its fader opens `onMenu`, or without one goes on
// to the face. Message thread.
class CabinetScreen : public juce::Component, public juce::Timer, public face::PopupBeneath
{
public:
    CabinetScreen (const face::Ink& ink, const juce::Image* faderCap);
    ~CabinetScreen() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    // The fader's popup clicks.
    void popupBeneath (juce::Point<float> screenPosition) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override { refreshCaption(); }

    // Brings the readouts and the fader in step with the name and index sources.
    void refreshCaption();
    // The gear zone (the rightmost 38 units with onGear, else empty).
    juce::Rectangle<int> gearZone() const;
    // A fader value's cabinet index and an index's fader value.
    int indexFor (float value) const;
    float valueFor (int index) const;

    std::function<juce::String()> nameSource;
    Readout* caption = nullptr;
    Readout* number = nullptr;
    std::function<int()> indexSource;
    int count = 6;
    std::function<void (int)> onPick;
    std::function<void (int)> onCommit;
    std::function<void()> onGear;
    std::function<void()> onMenu;
    juce::Colour gearHover;
    face::Ink ink;
    face::ColumnFader fader;
    juce::String lastName;
    int dragIndex = -1;

private:
    void snapFader (int index);
    bool overGear = false;
};
} // namespace kestruneamp::cindral
