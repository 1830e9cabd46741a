#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kestruneamp
{
// The product name plate at the left of the top bar: the maker's logo, the product emblem (with a
// ring for the bass amps), the product name and the byline. Only its logo zone and its text zone
// take the mouse; they light up under it, and a click in them opens the product page. The owner
// sets every field before the plate is shown. Message thread.
class TwoLineBrand : public juce::Component
{
public:
    TwoLineBrand();

    // The width the plate needs at its present height.
    int preferredWidth() const;

    // The logo zone and the text zone, in the plate's coordinates.
    juce::Rectangle<float> logoZone() const;
    juce::Rectangle<float> textZone() const;

    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    int textBandHeight = 34;
    float titleHeight = 26.0f;
    float bylineHeight = 16.0f;
    bool bassRing = false;
    std::unique_ptr<juce::Drawable> logo; // the maker's logo, made from its embedded picture
    juce::Typeface::Ptr typeface;
    juce::String title;
    juce::String url;
    juce::String byline { "by Vashtrel" };
    juce::Colour accent { 0xff9778ff };
    bool hover = false;

private:
    float zoneStart() const; // L: where the text starts
    bool inZone (juce::Point<float> p) const;
    void track (juce::Point<float> p);
    juce::Font font (float height) const;
};

// The maker's logo drawn from its embedded SVG picture; null when the picture does not parse.
std::unique_ptr<juce::Drawable> makerLogo();
} // namespace kestruneamp
