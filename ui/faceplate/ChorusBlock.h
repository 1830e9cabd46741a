#pragma once

#include "BlockFrame.h"
#include "GuardRail.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace kestruneamp
{
class AmpProcessor;

// The CHORUS block's dial: the depth as a circle, the LFO's phase as a dot running round it with
// a fading trail of its last 200 ms (two dots a quarter turn apart in stereo), and below it the
// strip naming the crossover under which the signal stays mono; a click on the strip lists the
// crossovers. It reads the chorus's phase ring on its 50 Hz timer and tells the chain it is
// watched while it is showing. Message thread.
class ChorusPicture : public juce::Component, private juce::Timer
{
public:
    static constexpr int historySize = 41;
    static constexpr int stripHeight = 34;

    struct Phase
    {
        float phase = 0.0f; // cycles, 0 up to 1
        bool continuous = false;
        bool valid = false;
    };

    explicit ChorusPicture (AmpProcessor& processor);
    ~ChorusPicture() override;

    std::function<void (juce::Point<int>)> onMenu;

    // Reads the newest entries up to the ring's write count as the timer does; repaints when the
    // count moved.
    void readRing (std::int32_t counter);
    void timerCallback() override;

    // The crossover list as it would be shown, and what its result does.
    juce::PopupMenu crossoverList() const;
    void takeCrossover (int result);
    void openCrossoverList (const juce::MouseEvent& e);

    // The dial's geometry: its centre, ring radius and depth radius.
    juce::Point<float> centre() const;
    float ringRadius() const;
    float depthRadius() const;
    bool isStereo() const;
    juce::Rectangle<int> strip() const { return { 0, getHeight() - stripHeight, getWidth(), stripHeight }; }

    const std::array<Phase, historySize>& history() const noexcept { return entries; }
    int historyCount() const noexcept { return count; }
    float latestPhase() const noexcept { return latest; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override { openCrossoverList (e); }
    void paint (juce::Graphics& g) override;

private:
    AmpProcessor& processor;
    juce::RangedAudioParameter* depth;
    juce::RangedAudioParameter* crossover;
    std::unique_ptr<juce::ParameterAttachment> depthAttachment, crossoverAttachment;
    std::array<Phase, historySize> entries {};
    int count = 0;
    float latest = 0.0f;
    std::int32_t lastCounter = 0;
    bool stripHovered = false;
};

// The CHORUS block: MIX rail, the dial, RATE rail. Message thread.
class ChorusBlock : public BlockFrame
{
public:
    explicit ChorusBlock (AmpProcessor& processor);
    ~ChorusBlock() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void layoutBody (juce::Rectangle<int> body) override;

    AmpProcessor& processor;
    GuardRail mixRail;
    GuardRail rateRail;
    ChorusPicture picture;
};

// The rate as the RATE rail shows it: one decimal below 9.95 Hz, none from there, then " Hz".
juce::String chorusRateText (float hz);
} // namespace kestruneamp
