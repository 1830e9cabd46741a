#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace kestrune::testing
{
// How far a painting may stray from its golden image: a pixel differs when one of its four
// channels is more than `channel` steps (of 255) away, and at most `share` of all pixels may
// differ. The defaults absorb the anti-aliasing noise of another FreeType or renderer build, not a
// moved edge, a changed colour or a missing element.
struct ImageTolerance
{
    int channel = 24;
    double share = 0.002;
};

// Compares the image with the golden PNG file. With KESTRUNE_WRITE_GOLDEN=1 in the environment the
// image is written as the new golden file instead (re-blessing) and the comparison passes. On a
// mismatch the actual image and a difference image (differing pixels in red) are written beside the
// test program, into golden-failures/, and the message names them.
::testing::AssertionResult matchesGoldenImage (const juce::Image& actual, const juce::File& golden,
                                               ImageTolerance tolerance = {});

// The pixels of the two images that differ beyond the channel tolerance; -1 when their sizes differ.
int differingPixels (const juce::Image& a, const juce::Image& b, int channelTolerance);
} // namespace kestrune::testing
