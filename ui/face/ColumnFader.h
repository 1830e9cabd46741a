#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp::face
{
// An upright fader of the console face (or a lying one, value 0 at the left): a slot, a scale of
// tick marks with one long bright mark, and a cap picture. A press more than 16 units from the cap
// makes it jump there. The cap picture belongs to the owner and outlives the fader. Message thread.
class ColumnFader : public juce::Component
{
public:
    explicit ColumnFader (const juce::Image* cap);
    ~ColumnFader() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Lies the fader across (value 0 at the left) or stands it up, with the matching cursor.
    void setHorizontal (bool lying);

    // The geometry along the length: the margin, the value-0 position and the travel.
    struct Geometry
    {
        float thickness = 0.0f, length = 0.0f, capWidth = 0.0f, margin = 0.0f, zero = 0.0f, travel = 0.0f;
    };
    Geometry geometry() const;

    float capSize = 0.0f;   // 0 or less: thickness − 8
    float capAspect = 1.0f; // height stretch of the cap picture
    float scale = 1.0f;     // unit of the slot, ticks and margin
    juce::Colour glowColour;
    int ticks = 10;
    int highlightedTick = 5;
    std::function<void()> onDragStart, onDragEnd;
    std::function<void (float)> onChange;
    std::function<void()> onPopup;
    float defaultValue = 0.5f;

    const juce::Image* cap;
    float value = 0.5f;
    float dragStartValue = 0.0f;
    bool dragging = false;
    bool horizontal = false;

private:
    void store (float v);
};
} // namespace kestruneamp::face
