#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace wendmark::appkit
{
// A button showing one of the chrome's drawn icons (0 tray with an arrow up, 1 tray with an arrow
// down, 2 and 3 circular arrows anticlockwise and clockwise, 4 gear, 5 waste bin, 6 floppy disk,
// 7 floppy disk with a plus; other indexes draw icon 1), on an optional rounded plate. The owner
// sets the colours and the plate after construction. Message thread.
class IconButton : public juce::Button
{
public:
    explicit IconButton (int iconIndex);

    // Where the 24-unit icon grid lies in a button of w × h: the margin, the scale and the grid
    // origin's position.
    struct Placement
    {
        float margin = 0.0f;
        float scale = 0.0f;
        juce::Point<float> origin;
    };
    static Placement placement (float w, float h, bool plate);

    // The icon's stroked and filled outlines on the 24-unit grid, y downwards, before mirroring.
    struct Shape
    {
        juce::Path stroked;
        juce::Path filled;
    };
    static Shape shapeOf (int iconIndex);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour colour { 0xffc0c0c8 };
    juce::Colour plateColour { 0xff1b1b1f };
    bool plate = false;
    int icon = 0;
};
} // namespace wendmark::appkit
