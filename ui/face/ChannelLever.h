#pragma once

#include "FaceLayout.h"
#include "kit/DetentLever.h"

#include <vector>

namespace kestruneamp::cindral
{
// The console editions' upright channel lever: a handle that rides between stops, one per
// channel, with each channel's word beside it (the current one lit). A press on the handle grabs
// it, a press elsewhere brings it to the pointer; a drag snaps near a stop and the release settles
// on the nearest channel; a click without a drag picks the channel under it. Message thread.
class ChannelLever : public face::DetentLever
{
public:
    // The ink, the channel words, the stops' y, the words' centres and the handle's x in the
    // parent's coordinates, and the lever's own top-left corner in the parent.
    ChannelLever (const face::Ink& ink, juce::StringArray names, const std::vector<float>& stopsY,
                  const std::vector<juce::Point<float>>& wordCentres, float handleX, juce::Point<float> corner);
    ~ChannelLever() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    float travelFor (float position) const override;
    float placeAt (float y) const override;

    juce::Colour glowColour;
    float labelWidth = 80.0f;
    float height = 21.2265625f;
    face::Ink ink;
    juce::StringArray names;
    std::vector<float> stops; // the handle's y at each place, in the lever
    float leverX;             // the handle's centre x, in the lever
    std::vector<juce::Point<float>> wordPositions;
};
} // namespace kestruneamp::cindral
