#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::cindral
{
// A gain-reduction column hanging from its top (or a horizontal pill) that fills as the reduction
// grows to 24 dB. It polls its source at 30 Hz, repaints only when the reduction moves by more than
// 0.05 dB, and takes no clicks. Message thread; the source must be cheap.
class GrColumn : public juce::Component, public juce::Timer
{
public:
    // The gain reduction in dB (0 or negative).
    explicit GrColumn (std::function<float()> source);
    ~GrColumn() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // The share of the column lit for the value, 0..1.
    float litShare() const;

    bool pill = false;
    std::function<float()> source;
    float value = 0.0f; // dB, within -24..0
};
} // namespace kestruneamp::cindral
