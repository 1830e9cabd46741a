#pragma once

#include "cabir/UiGraphics.h"

#include <juce_graphics/juce_graphics.h>

namespace cabir::CabPicker
{
// The drawing operations of the drawn cabinet views carried out on the framework's graphics
// context of one paint call. Made on the paint routine's stack; it never outlives the context.
class Drawn final : public ui::Graphics
{
public:
    explicit Drawn (juce::Graphics& context) : g (context) {}

    void setColour (std::uint32_t argb) override { g.setColour (juce::Colour (argb)); }
    void fillRoundedRect (float x, float y, float width, float height, float corner) override
    {
        g.fillRoundedRectangle (x, y, width, height, corner);
    }
    void drawRoundedRect (float x, float y, float width, float height, float corner, float thickness) override
    {
        g.drawRoundedRectangle (x, y, width, height, corner, thickness);
    }
    void fillEllipse (float x, float y, float width, float height) override { g.fillEllipse (x, y, width, height); }
    void drawEllipse (float x, float y, float width, float height, float thickness) override
    {
        g.drawEllipse (x, y, width, height, thickness);
    }

private:
    juce::Graphics& g;
};
} // namespace cabir::CabPicker
