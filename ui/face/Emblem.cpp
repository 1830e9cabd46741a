#include "Emblem.h"

#include "BinaryData.h"
#include "FaceDrawing.h"
#include "Gestures.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kestruneamp::face
{
namespace
{
// The parsed artwork and the shared mask; dropped when the framework shuts down, while the
// drawable's components may still be destroyed safely.
struct EmblemStore : juce::DeletedAtShutdown
{
    EmblemStore()
    {
        int size = 0;
        if (const auto* data = BinaryData::getNamedResource ("vashtrellogo_svg", size))
            artwork = juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
    }
    ~EmblemStore() override { instance = nullptr; }

    static EmblemStore& get()
    {
        if (instance == nullptr)
            instance = new EmblemStore();
        return *instance;
    }

    static inline EmblemStore* instance = nullptr;
    std::unique_ptr<juce::Drawable> artwork;
    juce::Image mask;
    float maskScale = 0.0f;
    juce::Point<float> maskPosition, maskSize;
};

} // namespace

juce::Image emblemMask (float scale, juce::Point<float> position, juce::Point<float> size)
{
    auto& store = EmblemStore::get();
    if (store.mask.isValid() && std::abs (scale - store.maskScale) < 0.001f && position == store.maskPosition
        && size == store.maskSize)
        return store.mask;

    store.mask = {};
    const auto W = nearest (size.x * scale);
    const auto H = nearest (size.y * scale);
    if (W < 1 || H < 1 || store.artwork == nullptr)
        return {};

    juce::Image rendered (juce::Image::ARGB, W, H, false, juce::SoftwareImageType());
    {
        juce::Graphics g (rendered);
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale (scale));
        store.artwork->drawWithin (g, { 0.0f, 0.0f, size.x, size.y }, juce::RectanglePlacement::centred, 1.0f);
    }
    juce::Image mask (juce::Image::SingleChannel, W, H, false, juce::SoftwareImageType());
    {
        const juce::Image::BitmapData from (rendered, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (mask, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                const auto pixel = from.getPixelColour (x, y);
                *to.getPixelPointer (x, y) = std::max ({ pixel.getRed(), pixel.getGreen(), pixel.getBlue() });
            }
    }
    store.mask = mask;
    store.maskScale = scale;
    store.maskPosition = position;
    store.maskSize = size;
    return mask;
}

void drawEmblem (juce::Graphics& g, const EmblemStyle& style, juce::Point<float> position, juce::Point<float> size, float scale)
{
    const auto mask = emblemMask (scale, position, size);
    if (! mask.isValid())
        return;
    const auto h = 1.6f / std::max (scale, 1.0f);
    const juce::Rectangle<float> body (position.x, position.y, size.x, size.y);

    g.setColour (juce::Colours::black.withAlpha (style.shadowAlpha));
    fillMask (g, mask, body.translated (-0.5f * h, -h));
    g.setColour (style.highlight.withAlpha (style.highlightAlpha));
    fillMask (g, mask, body.translated (0.4f * h, h));
    g.setGradientFill (juce::ColourGradient (style.top, position.x + size.x / 2.0f, position.y, style.bottom,
                                             position.x + size.x / 2.0f, position.y + size.y, false));
    fillMask (g, mask, body);
}

//==============================================================================
Emblem::Emblem (const std::vector<juce::Point<float>>& outline, juce::Rectangle<float> emblemArea) : area (emblemArea)
{
    if (! outline.empty())
    {
        hitPath.startNewSubPath (outline.front());
        for (size_t i = 1; i < outline.size(); ++i)
            hitPath.lineTo (outline[i]);
        hitPath.closeSubPath();
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Emblem::~Emblem()
{
    stopTimer();
}

void Emblem::mouseEnter (const juce::MouseEvent&)
{
    glow.target = 1.0f;
    startTimerHz (60);
}

void Emblem::mouseExit (const juce::MouseEvent&)
{
    glow.target = 0.0f;
    startTimerHz (60);
}

void Emblem::mouseDown (const juce::MouseEvent& e)
{
    tookPopup (*this, e, {}); // the emblem has no menu: a popup click goes on to the face
}

void Emblem::mouseUp (const juce::MouseEvent& e)
{
    if (onClick && ! isPopupClick (e) && hitPath.contains (e.position + getPosition().toFloat()))
        onClick();
}

bool Emblem::hitTest (int x, int y)
{
    return hitPath.contains (static_cast<float> (x + getX()), static_cast<float> (y + getY()));
}

void Emblem::timerCallback()
{
    if (glow.step (1.0f / 60.0f))
        stopTimer();
    repaint();
}

void Emblem::setTint (juce::Colour colour)
{
    tint = colour;
    rendered = {};
    renderedScale = 0.0f;
    repaint();
}

juce::Image Emblem::render (float scale)
{
    if (tint.getAlpha() == 0)
        return {};
    if (rendered.isValid() && std::abs (scale - renderedScale) < 0.001f)
        return rendered;

    const auto mask = emblemMask (scale, area.getPosition(), { area.getWidth(), area.getHeight() });
    if (! mask.isValid())
        return {};
    const auto margin = nearest (5.0f * scale);
    const auto mw = mask.getWidth(), mh = mask.getHeight();
    juce::Image result (juce::Image::ARGB, mw + 2 * margin, mh + 2 * margin, true, juce::SoftwareImageType());
    juce::Image silhouette (juce::Image::ARGB, result.getWidth(), result.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (silhouette);
        g.setColour (juce::Colours::white);
        g.drawImageAt (mask, margin, margin, true);
    }
    {
        juce::Graphics g (result);
        juce::DropShadow (tint.withAlpha (static_cast<juce::uint8> (0x8c)), std::max (1, nearest (4.0f * scale)), {})
            .drawForImage (g, silhouette);
        const auto cx = static_cast<float> (mw) / 2.0f + static_cast<float> (margin);
        const auto cy = static_cast<float> (mh) / 2.0f + static_cast<float> (margin);
        g.setGradientFill (juce::ColourGradient (tint.interpolatedWith (juce::Colours::white, 0.45f).withAlpha (static_cast<juce::uint8> (0xeb)),
                                                 cx, cy, tint.withAlpha (static_cast<juce::uint8> (0x8c)), cx,
                                                 static_cast<float> (margin) - 0.1f * static_cast<float> (mh), true));
        g.drawImageAt (mask, margin, margin, true);
    }
    rendered = result;
    renderedScale = scale;
    return rendered;
}

void Emblem::paint (juce::Graphics& g)
{
    const auto m = juce::jlimit (0.0f, 1.0f, glow.position);
    if (m < 0.004f)
        return;
    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto origin = getPosition().toFloat();
    if (tint.getAlpha() > 0)
    {
        const auto picture = render (s);
        if (! picture.isValid())
            return;
        g.setOpacity (m);
        g.drawImage (picture, area.expanded (5.0f).translated (-origin.x, -origin.y));
        return;
    }
    const auto mask = emblemMask (s, area.getPosition(), { area.getWidth(), area.getHeight() });
    if (! mask.isValid())
        return;
    g.setColour (juce::Colour (0xff4a36a2u).withAlpha (0.5f * m));
    fillMask (g, mask, area.translated (-origin.x, -origin.y));
}
} // namespace kestruneamp::face
