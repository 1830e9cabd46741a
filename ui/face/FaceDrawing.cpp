#include "FaceDrawing.h"

#include "kit/EvenRounding.h"
#include "kit/OpaqueBounds.h"

#include <algorithm>
#include <iterator>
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

    // A store that only its entry still holds belongs to a picture gone for good (the art of a
    // closed editor): its entry goes, so the cache holds no more than the pictures alive.
    for (auto entry = cache.begin(); entry != cache.end();)
        entry = entry->second.pixels->getReferenceCount() == 1 ? cache.erase (entry) : std::next (entry);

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

GlowMask makeGlowMask (const juce::Path& path, int radius)
{
    radius = std::max (radius, 1);
    const auto area = path.getBounds().getSmallestIntegerContainer().expanded (radius + 1);
    if (path.isEmpty() || area.getWidth() <= 2 || area.getHeight() <= 2)
        return {};
    GlowMask glow { juce::Image (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType()),
                    area.getPosition() };
    juce::Graphics g (glow.mask);
    g.setOrigin (-area.getPosition());
    juce::DropShadow (juce::Colours::white, radius, {}).drawForPath (g, path);
    return glow;
}

void drawGlowMask (juce::Graphics& g, const GlowMask& glow, juce::Colour colour)
{
    if (! glow.mask.isValid())
        return;
    g.setColour (colour);
    g.drawImageAt (glow.mask, glow.origin.x, glow.origin.y, true);
}

OutlineGlow makeOutlineGlow (const juce::Path& path)
{
    OutlineGlow prepared;
    juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (prepared.outline, path);
    prepared.glow = makeGlowMask (prepared.outline, 6);
    return prepared;
}

void strokeOutline (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    strokeOutline (g, makeOutlineGlow (path), colour);
}

void strokeOutline (juce::Graphics& g, const OutlineGlow& prepared, juce::Colour colour)
{
    drawGlowMask (g, prepared.glow, colour);
    g.setColour (scaledAlpha (colour, 0.75f));
    g.fillPath (prepared.outline);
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

void fillMask (juce::Graphics& g, const juce::Image& mask, juce::Rectangle<float> target)
{
    if (! mask.isValid())
        return;
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (target.getSmallestIntegerContainer());
    g.drawImageTransformed (mask,
                            juce::AffineTransform::scale (target.getWidth() / static_cast<float> (mask.getWidth()),
                                                          target.getHeight() / static_cast<float> (mask.getHeight()))
                                .translated (target.getPosition()),
                            true);
}

juce::Colour scaledAlpha (juce::Colour colour, float factor)
{
    return colour.withAlpha (static_cast<juce::uint8> (std::clamp (nearest (static_cast<float> (colour.getAlpha()) * factor), 0, 255)));
}
} // namespace kestruneamp::face
