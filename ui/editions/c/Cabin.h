#pragma once

#include "face/Picture.h"

#include <functional>

namespace kestruneamp::fathomel
{
// Edition C's amp picture: the dashboard (left out of the on-screen picture while the live sea
// shows through the glass, so the scene behind the face is not hidden), the emblem, the brand
// plates and the face's words, with BLEND dimmed while the current channel fixes the blend, and
// the channel's knob names engraved. Owned by the console; message thread.
class Cabin : public face::Picture
{
public:
    juce::Colour inkColour() const override { return juce::Colour (0xFFB9A6FFu); }
    void paintPicture (juce::Graphics& g, float scale) override;
    void paintLegends (juce::Graphics& g, float scale) override;
    juce::Rectangle<int> historyArea() const override { return { 926, 691, 203, 52 }; }
    // 1 while the scene shows, plus 2 while the blend is fixed.
    int paintStamp() const override;

    // Whether the live scene shows behind the glass, and whether the current channel fixes the
    // blend; unset counts as false.
    std::function<bool()> sceneShows;
    std::function<bool()> blendFixed;

private:
    bool isSceneShowing() const { return sceneShows != nullptr && sceneShows(); }
    bool isBlendFixed() const { return blendFixed != nullptr && blendFixed(); }
};
} // namespace kestruneamp::fathomel
