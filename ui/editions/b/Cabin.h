#pragma once

#include "face/Picture.h"

#include <functional>
#include <vector>

namespace kestruneamp::quor
{
// One glyph label of the lower panel: its glyph kind, where it stands (face units), its scale and
// the name it stands for (the hover name; not drawn).
struct PanelLabel
{
    int kind = 0;
    juce::Point<float> at;
    float size = 1.0f;
    const char* word = "";
};

// The fourteen panel labels, made once per process: the amp picture letters them and the editor
// uses them for the labels' hover names and hot spots.
const std::vector<PanelLabel>& panelLabels();

// Edition B's amp picture: the dashboard (unless the world draws it in the live glass), the
// emblem, the GATE and LIMITER plates and the lower panel's lettering, which glows with `glow`.
// Owned by the console; message thread.
class Cabin : public face::Picture
{
public:
    // The dashboard is the edition's art picture, which outlives every editor; it may be empty.
    explicit Cabin (const juce::Image& dashboard);

    // The lettering's ink, cool to warm with the glow.
    juce::Colour inkColour() const override;
    void paintPicture (juce::Graphics& g, float scale) override;
    // Where the undo, redo and register keys stand.
    juce::Rectangle<int> historyArea() const override { return { 1182, 693, 459, 52 }; }
    // The glow in 64ths (halves to even), doubled, plus one while the glass is live.
    int paintStamp() const override;

    // The panel's light, 0..1 (clamped where used); the editor writes it at display rate.
    float glow = 0.0f;
    // Whether the GL world is live in the glass (and draws the dashboard itself); false when unset.
    std::function<bool()> glassLive;

private:
    bool isGlassLive() const { return glassLive != nullptr && glassLive(); }
    void paintPanelInk (juce::Graphics& g, juce::Colour colour, bool shadowPass) const;

    const juce::Image& dashboard;
};
} // namespace kestruneamp::quor
