#pragma once

#include "kit/LetteringWitness.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kestrune::testing
{
// A drawing context that paints nothing and keeps what is drawn on it: every text the lettering
// routines announce, with its font, its box and the transform it was set under, the box of every
// glyph drawn (the glyph's outline in the typeface) and the box of every other visible mark (fills,
// strokes, pictures, lines), in the context's own coordinates and within its clip. The painter
// names the component that paints and the transform it starts from.
class LetteringRecorder : public juce::LowLevelGraphicsContext, public kestruneamp::LetteringWitness
{
public:
    struct Text
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> box; // as given, in the coordinates of `transform`
        juce::Justification justification;
        juce::AffineTransform transform; // from the box's coordinates to the context's
        juce::Rectangle<float> clip;     // the context's coordinates
        const juce::Component* owner;
    };

    // A glyph or another mark.
    struct Mark
    {
        juce::Rectangle<float> ink; // the context's coordinates
        const juce::Component* owner;
    };

    explicit LetteringRecorder (juce::Rectangle<float> area);

    // The texts a component's own paint sets (its children left out), in its coordinates.
    static std::vector<Text> textsOf (juce::Component& component);
    // The width the text takes set on one line in its font, as the typeface measures it.
    static float widthOf (const Text& text);

    // Starts a component's painting: its owner, its transform to the context's coordinates and
    // its clip there.
    void startPainting (const juce::Component* component, const juce::AffineTransform& toContext, juce::Rectangle<float> clip);

    std::vector<Text> texts;
    std::vector<Mark> glyphs;
    std::vector<Mark> marks;

    void textSet (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box, juce::Justification justification) override;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> origin) override;
    void addTransform (const juce::AffineTransform& transform) override;
    float getPhysicalPixelScaleFactor() override;
    bool clipToRectangle (const juce::Rectangle<int>& area) override;
    bool clipToRectangleList (const juce::RectangleList<int>& areas) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path& path, const juce::AffineTransform& transform) override;
    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& transform) override;
    bool clipRegionIntersects (const juce::Rectangle<int>& area) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }
    void setFill (const juce::FillType& fill) override;
    void setOpacity (float opacity) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>& area, bool) override;
    void fillRect (const juce::Rectangle<float>& area) override;
    void fillRectList (const juce::RectangleList<float>& areas) override;
    void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override;
    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override;
    void drawLine (const juce::Line<float>& line) override;
    void setFont (const juce::Font& font) override;
    const juce::Font& getFont() override;
    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<float> clip; // the context's coordinates
        juce::Font font;
        bool invisible = false; // the fill is transparent
        float opacity = 1.0f;
    };
    void clipTo (juce::Rectangle<float> local);
    void mark (juce::Rectangle<float> local, const juce::AffineTransform& transform, bool visible);

    juce::Rectangle<float> whole;
    const juce::Component* owner = nullptr;
    State state;
    std::vector<State> saved;
};
} // namespace kestrune::testing
