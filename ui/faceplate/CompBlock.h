#pragma once

#include "BlockFrame.h"
#include "CompGraph.h"
#include "GuardRail.h"
#include "VoicingSelector.h"

#include <array>

namespace kestruneamp
{
class AmpProcessor;

// The compressor's ratio steps, smallest first.
inline constexpr std::array<float, 7> compRatioSteps { 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 7.0f, 10.0f };

// The compressor's static curve as the panel draws it: the output level in dB for an input level,
// threshold and ratio under the character (Opto and Squash knee on the output, the others on the
// input; 4 dB either side of the threshold).
double compTransferDb (const juce::RangedAudioParameter* character, double inputDb, double thresholdDb, double ratio);

// The compressor's parameters as the ratio selector and the transfer view use them, and the
// bracket of a user change of the ratio (which also switches the compressor on).
struct CompParams
{
    explicit CompParams (AmpProcessor& processor);

    void beginRatioGesture();
    void endRatioGesture();
    // Sets the ratio inside an open gesture.
    void setRatio (float ratio);
    float ratio() const;
    float thresholdDb() const;

    AmpProcessor& processor;
    juce::RangedAudioParameter *on, *comp, *character, *ratioParameter, *threshold;
    bool gestureOpen = false;
};

// The ratio text: "4:1", "1.5:1".
juce::String compRatioText (float ratio);

// The ratio column's selector: the current ratio with a chevron; a click lists the steps.
class CompRatioCombo : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit CompRatioCombo (AmpProcessor& processor);

    std::function<void (juce::Point<int>)> onMenu;
    CompParams params;

    // The step list as it would be shown.
    juce::PopupMenu stepList() const;
    void openList (const juce::MouseEvent& e);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override { openList (e); }
    void paint (juce::Graphics& g) override;

private:
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool hovered = false;
};

// The transfer curve under the ratio selector; dragging its 0 dB point up or down picks a ratio.
class CompTransfer : public juce::Component
{
public:
    explicit CompTransfer (AmpProcessor& processor);

    std::function<void (juce::Point<int>)> onMenu;
    CompParams params;

    // The height of the curve's 0 dB-input point for a ratio.
    float yForRatio (float ratio) const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
    float grabOffset = 0.0f;
};

// The COMP block: threshold rail with its unit, history graph, gain-reduction column, ratio
// selector over the transfer curve, MIX rail, and the character selector in the header.
// Message thread only.
class CompBlock : public BlockFrame
{
public:
    explicit CompBlock (AmpProcessor& processor);
    ~CompBlock() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void layoutBody (juce::Rectangle<int> body) override;

    AmpProcessor& processor;
    juce::Label unitLabel;
    GuardRail thresholdRail;
    GuardRail mixRail;
    CompGraph graph;
    CompGrColumn grColumn;
    CompRatioCombo ratioCombo;
    CompTransfer transfer;
    VoicingSelector characterSelector;

private:
    std::unique_ptr<juce::ParameterAttachment> characterAttachment;
};
} // namespace kestruneamp
