#pragma once

#include "BlockFrame.h"
#include "Knob.h"
#include "VoicingSelector.h"

#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;

// The drive pedal's two level columns, IN and OUT, each marked with the amp's trained input
// window, with an orange hand on the OUT column that sets the pedal's output volume (dragged,
// scrolled, double-clicked back to noon). Levels rise at once and fall 20 dB a second on its
// 30 Hz timer. Message thread.
class LevelColumns : public juce::Component, public juce::TooltipClient, private juce::Timer
{
public:
    static constexpr float floorDb = -48.0f;
    static constexpr int handX = 11; // the OUT fader's part of the columns starts here

    LevelColumns();
    ~LevelColumns() override;

    // The peaks (linear) since the last call; negative for nothing new.
    std::function<float()> inputLevel, outputLevel;
    // The amp's trained input window in dBFS.
    std::function<juce::Range<float>()> window;

    void attachOutFader (juce::RangedAudioParameter& parameter);
    float pixelsPerUnit() const;
    // The hand's centre height for the OUT parameter's value.
    float handCentre() const;
    juce::Range<float> trainedWindow() const;

    float inputDb = floorDb, outputDb = floorDb;
    bool isDragging() const noexcept { return dragging; }

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;
    // The tooltip at an x of the columns.
    juce::String tooltipAt (int x) const;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    void writeSnapped (float value);

    juce::RangedAudioParameter* outParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> outAttachment;
    bool dragging = false;
    float dragStart = 0.0f;
};

// The OUT volume in dB under the columns: "+0.0 dB"; a click types a value ("3,5" reads 3.5).
class LevelReadout : public ValueLabel
{
public:
    explicit LevelReadout (juce::RangedAudioParameter& parameter);
    ~LevelReadout() override;

    // "+0.1 dB", "-0.1 dB", "+12.0 dB".
    static juce::String volumeText (float db);
    // The typed-entry step.
    void takeTypedEntry();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void editorShown (juce::TextEditor* editor) override;

private:
    juce::RangedAudioParameter& parameter;
    std::unique_ptr<juce::ParameterAttachment> attachment;
};

// The DRIVE block of a guitar chain: voicing, GAIN and TONE, the level columns with their
// volume readout. Message thread.
class DriveBlock : public BlockFrame
{
public:
    explicit DriveBlock (AmpProcessor& processor);
    ~DriveBlock() override;

    void layoutBody (juce::Rectangle<int> body) override;

    // The amp input offset a in dB: the applied unit's input level and the boost.
    float ampInputOffsetDb() const;

    AmpProcessor& processor;
    VoicingSelector selector;
    Knob gain, tone;
    LevelColumns columns;
    LevelReadout readout;

private:
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliders;
};

// Takes a drive peak as the level meters hand it over: exchanges -1 in; a negative old value
// means nothing new arrived.
float takeDrivePeak (std::atomic<float>& peak);
} // namespace kestruneamp
