#pragma once

#include <cstdint>

namespace cabir::ui
{
// The drawing operations the drawn cabinet views are written against, so that their geometry does
// not depend on one graphics library. Coordinates are pixels of the view; colours ARGB with alpha
// in the top byte. One instance lives for one paint; message thread.
class Graphics
{
public:
    virtual ~Graphics() = default;

    virtual void setColour (std::uint32_t argb) = 0;
    virtual void fillRoundedRect (float x, float y, float width, float height, float corner) = 0;
    virtual void drawRoundedRect (float x, float y, float width, float height, float corner, float thickness) = 0;
    // The ellipse inscribed in the rectangle.
    virtual void fillEllipse (float x, float y, float width, float height) = 0;
    virtual void drawEllipse (float x, float y, float width, float height, float thickness) = 0;
};
} // namespace cabir::ui
