#pragma once

#include "cabir/TrackedText.h"
#include "cabir/UiLook.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace cabir
{
// The look of the drawn cabinet views on the framework's side: the palette the framework-free
// look copies, the font at a height and the routines that draw and measure letter-spaced text.
// The cabinet block may replace any member with the faceplate's colours, typeface and text
// routines; every later drawing of a cabinet view follows. One shared instance; message thread
// only, nothing is locked.
struct Look : ui::Palette
{
    // The font at a height; by default the framework's default typeface, plain.
    std::function<juce::Font (float height)> font = [] (float height) { return juce::Font (height, juce::Font::plain); };

    // Draws letter-spaced text: (graphics, text, area, font, tracking, justification).
    std::function<void (juce::Graphics&, const juce::String&, juce::Rectangle<float>, const juce::Font&, float, juce::Justification)> drawText = drawTrackedText;

    // The width of letter-spaced text: (text, font, tracking).
    std::function<float (const juce::String&, const juce::Font&, float)> textWidth = trackedTextWidth;

    // Builds the shared instance with its defaults on the first call (later calls keep what users
    // wrote into it) and gives it; it lives until program exit.
    static Look& install();

    // The shared instance, installed on first use.
    static Look& get() { return install(); }
};
} // namespace cabir
