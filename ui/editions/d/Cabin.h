#pragma once

#include "face/Picture.h"

namespace kestruneamp::cindral
{
// Edition D's amp picture: the dashboard art, corrected for this edition (its two art panels
// swapped, printed elements covered where the edition puts live controls or nothing, fader slots
// and a horizontal cabinet slot built from pieces of the art, the big knob's ring enlarged), the
// emblem, the engraved lettering and the cabinet's groove. Everything comes from the edition's art
// and fixed face places, so it is painted only when the picture base rebuilds its cache. Without a
// dashboard only the emblem, the lettering and the groove are painted. Owned by the console;
// message thread.
class Cabin : public face::Picture
{
public:
    juce::Colour inkColour() const override;
    // The dashboard and its corrections, the emblem, the lettering and the groove; the scale is the
    // emblem's pixel scale.
    void paintPicture (juce::Graphics& g, float scale) override;
    // The markings' group labels, engraved in boxes 40 units wider than their own.
    void paintLegends (juce::Graphics& g, float scale) override;
    // Where the undo, redo and register keys stand.
    juce::Rectangle<int> historyArea() const override { return { 1155, 596, 492, 52 }; }
};

// A label whose text starts at x = point.x and is centred on y = point.y: engraved in the face ink
// and the colour, at height 21.2265625 with extra kerning 0.08.
void drawLabelAt (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Point<float> point);
} // namespace kestruneamp::cindral
