#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::face
{
// A lamp of the console face whose brightness follows a source (0..1, read at 30 Hz) with a held
// peak and a linear fade after the hold. A valid lit-lamp picture replaces the drawn lamp. It takes
// no clicks and repaints only on a visible change. Message thread; the source must be cheap (it
// reads atomics the audio thread publishes).
class Lamp : public juce::Component, public juce::Timer
{
public:
    // The lit picture (may be null), the source, the hold and the fade in milliseconds.
    Lamp (const juce::Image* picture, std::function<float()> source, double holdMs, double fadeMs);
    ~Lamp() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    float size = 0.0f; // the drawn lamp's diameter
    juce::Colour colour;
    const juce::Image* picture;
    std::function<float()> source;
    double hold;
    double fade; // at least 1
    float peak = 0.0f;
    float shown = 0.0f;
    double peakTime = 0.0;
};
} // namespace kestruneamp::face
