#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kestruneamp
{
// The panel that shows a running learn of edition A's editor (the gate learn or the hum learn): a
// title, a graph of the input level over the learn, the gate learn's prospective threshold and,
// at the end, the result for 50 ticks, after which it hides itself. The editor fills its fields.
// Message thread only.
class LearnOverlay : public juce::Component, private juce::Timer
{
public:
    LearnOverlay();
    ~LearnOverlay() override;

    const std::vector<float>* levels = nullptr; // the running learner's levels
    int expectedTicks = 90;
    std::function<float()> marker; // a level in dB; at or below -200 hides the marker
    std::function<int()> extent;   // ticks the graph spans; expectedTicks while empty
    juce::String title;
    juce::String status;
    int statusTicks = 0;

    // Shows the overlay in front and starts its 30 Hz timer.
    void present();
    bool isTicking() const noexcept { return isTimerRunning(); }

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
};
} // namespace kestruneamp
