#include "Picture.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
namespace
{
// A side of the cache at the scale; at least one pixel, since the framework has no empty image.
int cacheSide (int designSide, float scale)
{
    return std::max (1, juce::roundToInt (static_cast<float> (designSide) * scale));
}
} // namespace

void Picture::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto stamp = paintStamp();

    if (cache.isNull() || std::abs (scale - cacheScale) > 0.001f || stamp != cacheStamp)
    {
        cacheScale = scale;
        cacheStamp = stamp;
        cache = juce::Image (juce::Image::ARGB, cacheSide (designWidth, scale), cacheSide (designHeight, scale), true);

        juce::Graphics painter (cache);
        painter.addTransform (juce::AffineTransform::scale (scale));
        painter.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        paintingLive = true;
        paintPicture (painter, scale);
        paintingLive = false;
        paintLegends (painter, scale);
    }

    if (! g.getClipBounds().isEmpty())
        g.drawImageTransformed (cache, juce::AffineTransform::scale (static_cast<float> (designWidth) / static_cast<float> (cache.getWidth()),
                                                                     static_cast<float> (designHeight) / static_cast<float> (cache.getHeight())));
    paintOver (g);
}

juce::Image Picture::snapshot()
{
    constexpr float scale = 2.0f;
    juce::Image still (juce::Image::ARGB, designWidth * 2, designHeight * 2, true);
    juce::Graphics painter (still);
    painter.addTransform (juce::AffineTransform::scale (scale));
    painter.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    paintPicture (painter, scale);
    return still;
}
} // namespace kestruneamp::face
