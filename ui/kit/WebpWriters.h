#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace kestruneamp::face
{
// The one WebP writer of the system: every still, poster and sprite of the console's web export
// and the edition editors' own stills. The files are lossy WebP at libwebp's slowest, smallest
// setting (method 6). Nothing here keeps state, throws or reports a reason; the callers run on the
// message thread, which an encode blocks.

// libwebp's method for every file: 6 in the product. Test seam: the cases that run a whole export
// lower it for the time being (ScopedWebpMethod), because the encoder's effort is no part of what
// they check (which files, at which sizes, showing what) and method 6 is most of their time.
// message thread
extern int webpMethod;

class ScopedWebpMethod
{
public:
    explicit ScopedWebpMethod (int method) : saved (webpMethod) { webpMethod = method; }
    ~ScopedWebpMethod() { webpMethod = saved; }
    ScopedWebpMethod (const ScopedWebpMethod&) = delete;
    ScopedWebpMethod& operator= (const ScopedWebpMethod&) = delete;

private:
    int saved;
};

// Encodes the picture (taken as premultiplied ARGB) and replaces the target with it through a
// temporary file beside it, creating the target's folder. The quality is clamped to 0..100. A null
// picture, a side of 16384 pixels or more, a failed encode or a failed write give false, and an
// older file of that name stays.
bool saveWebp (const juce::File& target, const juce::Image& picture, float quality = 70.0f);

// The picture at exactly width × height (each at least 1): halved while more than twice the target
// in either direction, then rescaled once to the target, every step at high resampling quality,
// so a large reduction never happens in one step. A null picture stays null.
juce::Image scaleToSize (const juce::Image& picture, int width, int height);

// One rescale of scaleToSize: the picture at exactly width × height.
using RescaleStep = std::function<juce::Image (const juce::Image& picture, int width, int height)>;

// scaleToSize with its rescale steps going through the given step, which the tests use to count
// the steps and their sizes; scaleToSize passes the framework's high-quality rescale.
juce::Image scaleToSizeThroughSteps (const juce::Image& picture, int width, int height, const RescaleStep& rescaleStep);

// Writes a still of base name B in three sizes: B.webp (the picture, quality 70), B@1x.webp (half
// width and height, quality 70) and B@half.webp (a quarter, at the given quality), and returns the
// still note of B and the key (stillFilesJson). A failed size still leaves its name in the note;
// a null picture writes nothing and gives a void var.
juce::var saveStillSizes (const juce::File& folder, const juce::String& baseName, const juce::Image& picture,
                          const juce::String& noteKey, float quarterQuality);

// The still note: an object {K: "B.webp", K + "1x": "B@1x.webp", K + "Half": "B@half.webp"}.
juce::var stillFilesJson (const juce::String& baseName, const juce::String& noteKey);

// Writes the sprite as "sprites/" + name + ".webp" in the folder, at quality 70, and returns that
// relative path, or a void var when it was not written.
juce::var saveSprite (const juce::File& folder, const juce::String& name, const juce::Image& picture);
} // namespace kestruneamp::face
