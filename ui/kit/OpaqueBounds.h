#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestruneamp::face
{
// The box of a sprite's visible pixels, in the picture's own pixels: the smallest rectangle
// holding every pixel whose alpha is above 128 (an ARGB pixel's alpha byte as stored, a
// single-channel pixel's value; a picture without alpha counts every pixel). x and y are the first
// column and row, width and height count both end pixels. No such pixel, or a null picture, gives
// the empty rectangle at 0, 0.
juce::Rectangle<float> opaqueBounds (const juce::Image& picture);
} // namespace kestruneamp::face
