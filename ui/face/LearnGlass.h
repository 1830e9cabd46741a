#pragma once

#include "kit/GateLearner.h"
#include "kit/HumLearner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::face
{
// The transparent overlay that shows a learn take of the gate or the hum learner: while it runs,
// the recorded input level and, for the gate, the threshold it would choose; then the result for
// 300 ticks (10 s). A click cancels a running take, or takes a shown result down. Hidden, it draws
// nothing and lets every click through. It installs itself as both learners' start and take
// callbacks and empties them again when destroyed. Message thread.
class LearnGlass : public juce::Component, public juce::Timer
{
public:
    LearnGlass (GateLearner& gate, HumLearner& hum);
    ~LearnGlass() override;

    void mouseDown (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // The title line: "LEARN" or "HUM LEARN", with " — STAY QUIET" while a take runs.
    juce::String title() const;
    // The font height of the result after fitting it into the plot area.
    float resultHeight (float plotWidth, float plotHeight) const;

    std::function<void (bool)> onShown;
    juce::Point<float> inset;
    GateLearner& gateLearner;
    HumLearner& humLearner;
    bool shown = false;
    bool humMode = false;
    juce::String resultText;
    bool success = false;
    int holdTicks = 0;

private:
    void begin (bool hum);
    void showResult (juce::String text, bool succeeded);
    void hide();
};
} // namespace kestruneamp::face
