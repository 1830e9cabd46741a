#pragma once

#include "BlockFrame.h"
#include "GuardRail.h"
#include "chain/EnvelopeFilter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;

// The ENVELOPE block's curve: the envelope filter's magnitude response drawn live at the cutoff
// the envelope moves it to, with fading ghosts of the last cutoffs, the sweep from the resting
// frequency to what the current amount reaches, and the rest label that lists the sweep ranges.
// It reads the filter's cutoff ring while it is showing (30 Hz, 5 Hz while hidden) and tells the
// chain it is watched. Message thread.
class FilterCurve : public juce::Component, private juce::Timer
{
public:
    static constexpr int historySize = 33;
    static const juce::Colour& ground; // the panel behind the curve

    struct Cutoff
    {
        std::int32_t index = 0; // the ring position n
        float hz = 0.0f;
    };

    explicit FilterCurve (AmpProcessor& processor);
    ~FilterCurve() override;

    std::function<void (juce::Point<int>)> onMenu;

    // The filter's settings as the parameters stand (the defaults without envelope parameters).
    EnvelopeFilter::Settings settings() const;
    // The response in dB at a frequency for a cutoff, at the sample rate.
    static float responseDb (const EnvelopeFilter::Settings& settings, float cutoffHz, float hz, double sampleRate);
    // The resting frequency and the one the current amount reaches.
    static float restHz (const EnvelopeFilter::Settings& settings);
    static float reachHz (const EnvelopeFilter::Settings& settings);
    // "150", "3K", "1.5K".
    static juce::String frequencyText (float hz);

    // The plot's axes for the curve's size.
    float xOf (float hz) const;
    float yOf (float db) const;
    juce::Rectangle<float> plot() const;
    juce::Rectangle<int> labelBounds() const;

    // The showing check of the timer and the visibility callbacks; reads the ring while shown.
    void check (bool showingNow);
    void readRing (std::int32_t counter);
    const std::vector<Cutoff>& historyEntries() const noexcept { return history; }
    int historyCount() const noexcept { return count; }
    std::int32_t viewStartCounter() const noexcept { return viewStart; }
    // The cutoffs of the ghosts drawn, oldest first (at most eight), with their age j: the
    // ghost stands 4 j entries before the newest.
    int ghostCutoffs (std::array<float, 8>& hz, std::array<int, 8>& age) const;

    juce::PopupMenu rangeList() const;
    void takeRange (int result);
    void openRangeList (const juce::MouseEvent& e);

    void timerCallback() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override { openRangeList (e); }
    void paint (juce::Graphics& g) override;

private:
    juce::Path curvePath (const EnvelopeFilter::Settings& s, float cutoffHz) const;
    int rangeCount() const;

    AmpProcessor& processor;
    juce::RangedAudioParameter* range;
    std::unique_ptr<juce::ParameterAttachment> rangeAttachment;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
    std::vector<Cutoff> history;
    int count = 0;
    std::int32_t lastCounter = 0;
    std::int32_t viewStart = 0;
    bool showing = false;
    bool labelHovered = false;
};

// The ENVELOPE block: MIX rail, the curve, RELEASE rail. Message thread.
class FilterBlock : public BlockFrame
{
public:
    explicit FilterBlock (AmpProcessor& processor);
    ~FilterBlock() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void layoutBody (juce::Rectangle<int> body) override;

    AmpProcessor& processor;
    GuardRail mixRail;
    GuardRail releaseRail;
    FilterCurve curve;
};
} // namespace kestruneamp
