#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kestruneamp
{
// The translucent scale shown beside a volume column while its trim grip is dragged: signed ticks
// with labels and a marker at the current value. Takes no mouse input; repaints at 30 Hz only
// while visible. Message thread only.
class DragRuler : public juce::Component, private juce::Timer
{
public:
    struct Tick
    {
        float value;
        bool major; // longer, brighter and labelled
    };

    DragRuler();
    ~DragRuler() override;

    std::vector<Tick> ticks;
    bool leftSide = true;
    int decimalLabels = 0;
    juce::uint32 markerColour = 0xffff8a3d;
    // A value's y inside the rectangle; nothing is drawn while it is empty.
    std::function<float (juce::Rectangle<float>, float)> position;
    // The current value; no marker while it is empty.
    std::function<float()> currentValue;

    // A major tick's label: the value truncated and signed, or with one decimal.
    juce::String labelFor (float value) const;
    bool isTicking() const noexcept { return isTimerRunning(); }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override { repaint(); }
};
} // namespace kestruneamp
