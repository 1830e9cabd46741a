#pragma once

#include "kit/DetentLever.h"

#include <functional>
#include <vector>

namespace kestruneamp
{
// The amp block's vertical lever: one detent per channel of the loaded device, their names to its
// right. Dragging the handle, clicking a name or turning the wheel asks the owner for a channel
// through onChange; the owner accepts by setting `selected`, else the lever springs back to the
// selected channel. The owner builds a new lever when the channel count changes. Message thread.
class ChannelLever : public face::DetentLever, public juce::SettableTooltipClient
{
public:
    explicit ChannelLever (int channels);

    std::function<void (int)> onChange;
    juce::StringArray names;
    int selected = -1;
    int hoverSlot = -1;
    std::vector<juce::Rectangle<float>> slots;

    // Shows the channel chosen outside (a parameter or device change): springs there while the
    // lever is showing, jumps while it is hidden; nothing moves during a drag.
    void select (const juce::StringArray& channelNames, int channel);

    float travelFor (float travel) const override;
    float placeAt (float y) const override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The name as drawn in a row of the width: shortened with "…", at least 3 characters kept.
    static juce::String fittedName (const juce::String& name, const juce::Font& font, float tracking, float width);

private:
    float cell() const;
    void request (int p);
    void updateHover (juce::Point<float> at);
};
} // namespace kestruneamp
