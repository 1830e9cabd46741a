#pragma once

#include "ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace wendmark::appkit::chrome
{
// A flat text button of the chrome: only its painting is its own (text in the theme's colours,
// optionally letter-spaced); clicks, tooltips and the text are the text button's. Message thread.
class FlatItem : public juce::TextButton
{
public:
    FlatItem() = default;
    explicit FlatItem (const juce::String& text) : juce::TextButton (text) {}

    // Takes the theme's colours, typeface and tracking.
    void applyTheme (const ChromeTheme& theme);

    // The item's font: typeface at textHeight, or the default font at textHeight without one.
    juce::Font font() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    ChromeColours colours;
    juce::Typeface::Ptr typeface;
    float tracking = 0.0f;
    float textHeight = 12.0f;
};

// A text as one line of glyphs at the origin, glyph i moved right by i × tracking × the font's
// height (the flat item's letter spacing).
juce::GlyphArrangement trackedLine (const juce::Font& font, const juce::String& text, float tracking);
} // namespace wendmark::appkit::chrome
