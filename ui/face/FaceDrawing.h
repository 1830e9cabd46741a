#pragma once

#include <juce_graphics/juce_graphics.h>

// The drawing routines the face widgets share: the opaque box of a picture (cached per pixel
// store), the caps of the plates and faders with their hover outline, and the glowing outline the
// edition widgets and pictures stroke. Message thread (paint and mouse code).
namespace kestruneamp::face
{
// The box of the picture's pixels above alpha 128 (see opaqueBounds), computed once per pixel
// store and kept while the picture lives elsewhere; the entry holds the pixel store, so its address
// can never come back for another picture while the entry lives, and the next picture computed
// drops the entries of stores no one else holds. An invalid picture gives the empty rectangle and
// is not cached. Not locked: message thread only.
juce::Rectangle<float> cachedOpaqueBounds (const juce::Image& picture);

// Whether a picture can be drawn as a cap or knob: valid, with a non-empty opaque box (a picture
// without one would be scaled by its empty width). Pictures that cannot take the drawn fallback.
bool isDrawablePicture (const juce::Image* picture);

// A cap picture whose opaque box is `width` wide, stretched by `aspect` in height, turned by
// `angle` (radians, clockwise) and centred on `centre`; without a drawable picture a grey rounded
// bar `width` wide and 0.4 × width high.
void drawCap (juce::Graphics& g, const juce::Image* cap, juce::Point<float> centre, float width, float angle, float aspect);

// The hover outline of a cap placed as drawCap places it; nothing for a transparent colour or a
// picture that cannot be drawn.
void drawCapGlow (juce::Graphics& g, const juce::Image* cap, juce::Colour glow, juce::Point<float> centre, float width,
                  float angle, float aspect);

// A glow's blurred mask as a drop shadow renders it for a path (the path filled white and
// blurred), with where it lies; a widget whose glowing shape seldom changes keeps one instead of
// blurring again on every paint.
struct GlowMask
{
    juce::Image mask; // single channel; invalid for an empty path
    juce::Point<int> origin;
};
GlowMask makeGlowMask (const juce::Path& path, int radius);
// Fills the mask with the colour: the same pixels as a drop shadow of the colour for the path.
void drawGlowMask (juce::Graphics& g, const GlowMask& glow, juce::Colour colour);

// A path's 1.6-unit outline with its glow mask of radius 6, kept by widgets that stroke the same
// outline often.
struct OutlineGlow
{
    juce::Path outline;
    GlowMask glow;
};
OutlineGlow makeOutlineGlow (const juce::Path& path);

// The path's 1.6-unit outline with a glow of radius 6 in the colour, filled at three quarters of
// the colour's alpha.
void strokeOutline (juce::Graphics& g, const juce::Path& path, juce::Colour colour);
void strokeOutline (juce::Graphics& g, const OutlineGlow& prepared, juce::Colour colour);

// A glow of the colour around the path: a drop shadow of the radius without offset.
void glowAround (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius);

// Fills a single-channel mask's alpha with the current colour or brush, stretched onto the target
// rectangle. Only the target's pixels are resampled (the framework would otherwise resample the
// mask over the whole clip).
void fillMask (juce::Graphics& g, const juce::Image& mask, juce::Rectangle<float> target);

// The nearest whole number, halves to even, as the kit rounds glow radii and drag distances.
int nearest (float value) noexcept;

// The colour with its alpha multiplied by a factor, to the nearest byte and at most 255.
juce::Colour scaledAlpha (juce::Colour colour, float factor);
} // namespace kestruneamp::face
