#pragma once

#include <juce_graphics/juce_graphics.h>

// The dark rounded panels of the EQ curve and the device scope: their inks and the glow that
// lights their centre. Message thread (paint code).
namespace kestruneamp::nightpanel
{
inline const juce::Colour nightBlack { 0xff050509 };
inline const juce::Colour violet { 0xff9778ff };
inline const juce::Colour lavender { 0xffb9a6ff };
inline const juce::Colour orange { 0xffff8a3d };
inline const juce::Colour violetWash { 0x1f9778ff };
inline const juce::Colour violetRule { 0x3d9778ff };
inline const juce::Colour dimGrey { 0xff6f6b86 };
inline constexpr float cornerRadius = 9.0f;

// Each colour channel c moved towards white, 255 - (255 - c) / (1 + amount), or towards black,
// c / (1 + amount); alpha unchanged.
juce::Colour brightened (juce::Colour c, float amount);
juce::Colour darkened (juce::Colour c, float amount);

// Fills the rounded panel (0, 0, w, h) in nightBlack and returns its shape for clipping.
juce::Path fillPanel (juce::Graphics& g, float w, float h);

// The radial glow over (0, 0, w, h): nightBlack brightened by 0.18 at (w / 2, 0.44 h), darkened
// by 0.55 at the bottom left corner.
void fillGlow (juce::Graphics& g, float w, float h);

// The rounded panel, with the glow clipped to it or without; the glow is drawn into an opaque
// image once per size and pixel scale and copied on every other paint: its radial gradient costs
// a square root per pixel, most of a curve's paint. Owned by the view that paints it.
class PanelGround
{
public:
    // Draws the ground over (0, 0, w, h) and returns the panel's shape for clipping.
    juce::Path draw (juce::Graphics& g, float w, float h, bool glow);

private:
    juce::Image image;
    float drawnWidth = -1.0f, drawnHeight = -1.0f, drawnScale = 0.0f;
};
} // namespace kestruneamp::nightpanel
