#include "FaceDrawing.h"

#include "kit/EvenRounding.h"
#include "kit/OpaqueBounds.h"

#include <algorithm>
#include <map>

namespace kestruneamp::face
{
namespace
{
struct CachedBounds
{
    juce::ImagePixelData::Ptr pixels; // keeps the store, and so its address, alive
    juce::Rectangle<float> bounds;
};

std::map<const juce::ImagePixelData*, CachedBounds>& boundsCache()
{
    static std::map<const juce::ImagePixelData*, CachedBounds> cache;
    return cache;
}
} // namespace

juce::Rectangle<float> cachedOpaqueBounds (const juce::Image& picture)
{
    auto* pixels = picture.getPixelData();
    if (pixels == nullptr)
        return {};
    auto& cache = boundsCache();
    if (const auto found = cache.find (pixels); found != cache.end())
        return found->second.bounds;
    const auto bounds = opaqueBounds (picture);
    cache.emplace (pixels, CachedBounds { pixels, bounds });
    return bounds;
}

bool isDrawablePicture (const juce::Image* picture)
{
    return picture != nullptr && picture->isValid() && ! cachedOpaqueBounds (*picture).isEmpty();
}

void drawCap (juce::Graphics& g, const juce::Image* cap, juce::Point<float> centre, float width, float angle, float aspect)
{
    if (! isDrawablePicture (cap))
    {
        g.setColour (juce::Colour (0xff808080u));
        const auto height = 0.4f * width;
        g.fillRoundedRectangle (centre.x - width / 2.0f, centre.y - height / 2.0f, width, height, 4.0f);
        return;
    }
    const auto b = cachedOpaqueBounds (*cap);
    const auto k = width / b.getWidth();
    g.setOpacity (1.0f);
    g.drawImageTransformed (*cap, juce::AffineTransform::translation (-b.getCentreX(), -b.getCentreY())
                                      .scaled (k, k * aspect)
                                      .rotated (angle)
                                      .translated (centre));
}

void drawCapGlow (juce::Graphics& g, const juce::Image* cap, juce::Colour glow, juce::Point<float> centre, float width,
                  float angle, float aspect)
{
    if (glow.getAlpha() == 0 || ! isDrawablePicture (cap))
        return;
    const auto b = cachedOpaqueBounds (*cap);
    const auto k = width / b.getWidth();
    const auto e = width;
    const auto d = aspect * b.getHeight() * k;
    juce::Path outline;
    outline.addRoundedRectangle (-e / 2.0f + 0.8f, -d / 2.0f + 0.8f, std::max (e - 1.6f, 0.0f), std::max (d - 1.6f, 0.0f),
                                 0.12f * std::min (e, d));
    outline.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    strokeOutline (g, outline, glow);
}

void strokeOutline (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    juce::Path outline;
    juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (outline, path);
    glowAround (g, outline, colour, 6);
    g.setColour (scaledAlpha (colour, 0.75f));
    g.fillPath (outline);
}

void glowAround (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius)
{
    if (path.isEmpty())
        return;
    juce::DropShadow (colour, std::max (radius, 1), {}).drawForPath (g, path);
}

int nearest (float value) noexcept
{
    return roundHalfEven (static_cast<double> (value));
}

juce::Colour scaledAlpha (juce::Colour colour, float factor)
{
    return colour.withAlpha (static_cast<juce::uint8> (std::clamp (nearest (static_cast<float> (colour.getAlpha()) * factor), 0, 255)));
}
} // namespace kestruneamp::face
