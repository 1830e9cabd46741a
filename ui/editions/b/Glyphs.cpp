#include "editions/b/Glyphs.h"

#include "editions/b/QuorFace.h"
#include "face/FaceDrawing.h"
#include "kit/EvenRounding.h"
#include "kit/LetteringWitness.h"

#include "QuorData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestruneamp::quor::glyphs
{
namespace
{
using Shape = std::function<float (float)>;

constexpr float twoPi = 6.2831855f;
constexpr float fourPi = 12.566371f;
constexpr float sevenPi = 21.99115f;
constexpr float pi = juce::MathConstants<float>::pi;

// n cycles over −a..a, starting upwards.
Shape sine (float n, float a, float amp)
{
    return [=] (float x) { return amp * std::sin ((x + a) * (-twoPi * n) / (2.0f * a)); };
}

float waveA (float x)
{
    return -2.6f * std::sin ((x + 13.0f) * fourPi / 26.0f) - 4.2f;
}

float waveB (float x)
{
    return -2.6f * std::sin ((x + 13.0f) * twoPi / 26.0f) + 4.2f;
}

float waveC (float x)
{
    return -4.2f * std::sin ((x + 14.0f) * fourPi / 28.0f + 0.9f);
}

float decay (float x)
{
    return -6.5f * std::exp (-0.125f * (x + 14.0f)) * std::sin ((x + 14.0f) * sevenPi / 28.0f);
}

// The curve through n + 1 evenly spaced points from x0 to x1, not closed.
juce::Path plot (const Shape& f, int n, float x0, float x1)
{
    juce::Path path;
    path.startNewSubPath (x0, f (x0));
    for (int i = 1; i <= n; ++i)
    {
        const float x = static_cast<float> (i) * (x1 - x0) / static_cast<float> (n) + x0;
        path.lineTo (x, f (x));
    }
    return path;
}

// A point at angle t on a circle: t = 0 straight up, growing clockwise on the face.
juce::Point<float> onArc (float cx, float cy, float r, float t)
{
    return { cx + r * std::sin (t), cy - r * std::cos (t) };
}

juce::Path polyline (std::initializer_list<juce::Point<float>> points, bool closed)
{
    juce::Path path;
    bool first = true;
    for (const auto p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }
    if (closed)
        path.closeSubPath();
    return path;
}

// The speaker's sound arc: the start, steps of 0.05 while below the end, then the end.
juce::Path soundArc (float radius)
{
    const float start = pi / 2.0f - 0.8f;
    const float end = pi / 2.0f + 0.8f;
    juce::Path path;
    path.startNewSubPath (onArc (-1.0f, 0.0f, radius, start));
    for (float t = start + 0.05f; t < end; t += 0.05f)
        path.lineTo (onArc (-1.0f, 0.0f, radius, t));
    path.lineTo (onArc (-1.0f, 0.0f, radius, end));
    return path;
}

// The turn arrow's arc from the right over the top to the left, and its arrowhead; mirrored
// (every x negated) for the clockwise turn.
Parts turn (float mirror)
{
    juce::Path arc;
    for (int i = 0; i <= 40; ++i)
    {
        const float u = -0.24434611f + static_cast<float> (i) * 3.5255654f / 40.0f;
        const juce::Point<float> p { mirror * 9.6f * std::cos (u), 1.2f - 9.6f * std::sin (u) };
        if (i == 0)
            arc.startNewSubPath (p);
        else
            arc.lineTo (p);
    }
    Parts parts;
    parts.fills.push_back (polyline ({ { mirror * -8.615863f, 8.873779f }, { mirror * -5.034844f, 1.301706f }, { mirror * -14.145310f, 2.582100f } }, true));
    parts.strokes.push_back ({ arc, 2.2f });
    return parts;
}

juce::AffineTransform placing (juce::Point<float> at, float size)
{
    return juce::AffineTransform::scale (size).translated (at);
}

juce::Typeface::Ptr b612 (bool bold)
{
    static const juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor (QuorData::B612RegularLatin_ttf,
                                                                                        static_cast<size_t> (QuorData::B612RegularLatin_ttfSize));
    static const juce::Typeface::Ptr heavy = juce::Typeface::createSystemTypefaceFor (QuorData::B612BoldLatin_ttf,
                                                                                      static_cast<size_t> (QuorData::B612BoldLatin_ttfSize));
    return bold ? heavy : regular;
}
} // namespace

Parts partsOf (int kind)
{
    Parts parts;
    switch (kind)
    {
        case Drive:
            parts.fills.push_back (polyline ({ { -13.0f, 6.5f }, { 13.0f, 6.5f }, { 13.0f, -7.0f } }, true));
            break;
        case Presence:
        {
            juce::Path sparkle;
            sparkle.startNewSubPath (0.0f, -8.0f);
            sparkle.quadraticTo (1.4f, -1.4f, 8.0f, 0.0f);
            sparkle.quadraticTo (1.4f, 1.4f, 0.0f, 8.0f);
            sparkle.quadraticTo (-1.4f, 1.4f, -8.0f, 0.0f);
            sparkle.quadraticTo (-1.4f, -1.4f, 0.0f, -8.0f);
            sparkle.closeSubPath();
            parts.strokes.push_back ({ sparkle, 2.0f });
            break;
        }
        case Blend:
        {
            juce::Path half;
            half.startNewSubPath (0.0f, -7.0f);
            for (float t = 0.05f; t < pi; t += 0.05f)
                half.lineTo (onArc (0.0f, 0.0f, 7.0f, t));
            half.lineTo (0.0f, 7.0f);
            half.closeSubPath();
            parts.fills.push_back (half);
            juce::Path circle;
            circle.addEllipse (-7.0f, -7.0f, 14.0f, 14.0f);
            parts.strokes.push_back ({ circle, 2.2f });
            break;
        }
        case Bass:
            parts.strokes.push_back ({ plot (sine (1.0f, 14.0f, 5.5f), 48, -14.0f, 14.0f), 2.6f });
            break;
        case Middle:
            parts.strokes.push_back ({ plot (sine (2.0f, 14.0f, 4.5f), 72, -14.0f, 14.0f), 2.6f });
            break;
        case Treble:
            parts.strokes.push_back ({ plot (sine (4.0f, 14.0f, 3.2f), 120, -14.0f, 14.0f), 2.2f });
            break;
        case Octave:
            parts.strokes.push_back ({ plot (waveA, 60, -13.0f, 13.0f), 2.0f });
            parts.strokes.push_back ({ plot (waveB, 60, -13.0f, 13.0f), 2.0f });
            break;
        case Chorus:
            parts.strokes.push_back ({ plot (sine (2.0f, 14.0f, 4.2f), 72, -14.0f, 14.0f), 2.0f });
            parts.strokes.push_back ({ plot (waveC, 70, -14.0f, 14.0f), 2.0f });
            break;
        case Reverb:
            parts.strokes.push_back ({ plot (decay, 120, -14.0f, 14.0f), 2.2f });
            break;
        case Output:
            parts.fills.push_back (polyline ({ { -13.0f, -3.6f }, { -8.5f, -3.6f }, { -3.0f, -8.5f }, { -3.0f, 8.5f }, { -8.5f, 3.6f }, { -13.0f, 3.6f } }, true));
            for (const float radius : { 4.5f, 8.5f, 12.5f })
                parts.strokes.push_back ({ soundArc (radius), 2.2f });
            break;
        case Compressor:
            parts.strokes.push_back ({ polyline ({ { -15.0f, 0.0f }, { -4.0f, 0.0f } }, false), 2.6f });
            parts.strokes.push_back ({ polyline ({ { -8.0f, -4.0f }, { -4.0f, 0.0f }, { -8.0f, 4.0f } }, false), 2.6f });
            parts.strokes.push_back ({ polyline ({ { 15.0f, 0.0f }, { 4.0f, 0.0f } }, false), 2.6f });
            parts.strokes.push_back ({ polyline ({ { 8.0f, -4.0f }, { 4.0f, 0.0f }, { 8.0f, 4.0f } }, false), 2.6f });
            parts.strokes.push_back ({ polyline ({ { 0.0f, -7.0f }, { 0.0f, 7.0f } }, false), 2.2f });
            break;
        case Input:
        {
            parts.strokes.push_back ({ polyline ({ { -13.0f, 0.0f }, { 3.0f, 0.0f } }, false), 2.6f });
            parts.strokes.push_back ({ polyline ({ { -2.0f, -5.0f }, { 3.0f, 0.0f }, { -2.0f, 5.0f } }, false), 2.6f });
            juce::Path bracket;
            bracket.startNewSubPath (-3.0f, -8.0f);
            bracket.lineTo (9.0f, -8.0f);
            bracket.quadraticTo (11.0f, -8.0f, 11.0f, -6.0f);
            bracket.lineTo (11.0f, 6.0f);
            bracket.quadraticTo (11.0f, 8.0f, 9.0f, 8.0f);
            bracket.lineTo (-3.0f, 8.0f);
            parts.strokes.push_back ({ bracket, 2.4f });
            break;
        }
        case Slow:
            parts.fills.push_back (polyline ({ { -6.3f, -7.7f }, { 7.0f, 0.0f }, { -6.3f, 7.7f } }, true));
            break;
        case Fast:
            parts.fills.push_back (polyline ({ { -11.3f, -7.7f }, { 2.0f, 0.0f }, { -11.3f, 7.7f } }, true));
            parts.fills.push_back (polyline ({ { 1.7f, -7.7f }, { 15.0f, 0.0f }, { 1.7f, 7.7f } }, true));
            break;
        case TurnAnticlockwise:
            return turn (1.0f);
        case TurnClockwise:
            return turn (-1.0f);
        default:
            break;
    }
    return parts;
}

void drawGlyph (juce::Graphics& g, int kind, juce::Colour colour, juce::Point<float> at, float size)
{
    const auto parts = partsOf (kind);
    g.setColour (colour);
    const auto transform = placing (at, size);
    const bool clipped = g.getClipBounds().isEmpty();
    for (auto fill : parts.fills)
    {
        if (clipped || fill.isEmpty())
            continue;
        fill.applyTransform (transform);
        g.fillPath (fill);
    }
    for (const auto& stroke : parts.strokes)
    {
        if (clipped || stroke.path.isEmpty())
            continue;
        auto path = stroke.path;
        path.applyTransform (transform);
        g.strokePath (path, juce::PathStrokeType (stroke.width * size, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

juce::Rectangle<float> glyphBounds (int kind, juce::Point<float> at, float size)
{
    const auto parts = partsOf (kind);
    juce::Rectangle<float> bounds;
    for (const auto& fill : parts.fills)
        bounds = bounds.getUnion (fill.getBounds());
    for (const auto& stroke : parts.strokes)
        bounds = bounds.getUnion (stroke.path.getBounds().expanded (stroke.width * 0.5f));
    if (bounds.isEmpty())
        return { at.x, at.y, 0.0f, 0.0f };
    return bounds.transformedBy (placing (at, size));
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Colour colour, int justification, bool bold, float x,
               float baseline, float height)
{
    juce::Font font (b612 (bold));
    font.setHeight (height);
    font.setExtraKerningFactor (0.02f);
    const float width = font.getStringWidthFloat (text);
    const float start = justification == 0 ? x - width / 2.0f : justification == 2 ? x - width
                                                                                   : x;
    juce::GlyphArrangement line;
    line.addLineOfText (font, text, start, baseline);
    // The text has no box but its own line on the baseline.
    witnessText (g, text, font, { start, baseline - font.getAscent(), width, font.getHeight() }, juce::Justification::centredLeft);
    g.setColour (colour);
    line.draw (g);
}

void drawPlate (juce::Graphics& g, bool pressed, juce::Colour outline, juce::Rectangle<float> area)
{
    const juce::Rectangle<float> body { area.getX() + 3.0f, area.getY() + 3.0f, std::max (area.getWidth() - 6.0f, 0.0f),
                                        std::max (area.getHeight() - 6.0f, 0.0f) };
    g.setColour (juce::Colour (pressed ? 0xFF1F2022u : 0xFF2A2C2Eu));
    g.fillRoundedRectangle (body, 4.0f);
    if (outline.getAlpha() != 0)
    {
        g.setColour (outline);
        g.drawRoundedRectangle (body, 4.0f, 1.8f);
    }
    else
    {
        g.setColour (juce::Colour (0xFF6A6E72u));
        g.drawRoundedRectangle (body, 4.0f, 1.2f);
    }
    g.setColour (juce::Colour (pressed ? 0x0FFFFFFFu : 0x26FFFFFFu));
    g.drawLine (area.getX() + 7.0f, area.getY() + 4.6f, area.getRight() - 7.0f, area.getY() + 4.6f, 1.0f);
}

void drawLitPanel (juce::Graphics& g, const PanelInk& ink, juce::Rectangle<float> area, float glow)
{
    const float t = juce::jlimit (0.0f, 1.0f, glow);
    if (t < 1.0f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation (0.8f, 0.9f));
        ink (g, face::scaledAlpha (inkShadow, 1.0f - t), true);
    }
    if (t > 0.0f && area.getWidth() > 0.0f && area.getHeight() > 0.0f)
    {
        const float s = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
        const int width = roundHalfEven (static_cast<double> (area.getWidth() * s));
        const int height = roundHalfEven (static_cast<double> (area.getHeight() * s));
        if (width > 2 && height > 2)
        {
            juce::Image mask (juce::Image::SingleChannel, width, height, true, juce::SoftwareImageType());
            {
                juce::Graphics painter (mask);
                painter.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (s));
                ink (painter, juce::Colours::white, false);
            }
            const int radius = std::max (1, roundHalfEven (static_cast<double> (1.35f * s)));
            boxBlur (mask, radius);
            boxBlur (mask, radius);
            g.setColour (inkWarm.withAlpha (static_cast<juce::uint8> (t >= 1.0f ? 255 : juce::roundToInt (255.0f * t))));
            face::fillMask (g, mask, area);
        }
    }
    ink (g, inkCool.interpolatedWith (inkWarm, t), false);
}

void boxBlur (juce::Image& image, int radius)
{
    if (radius < 1 || ! image.isValid() || image.getFormat() != juce::Image::SingleChannel)
        return;
    const int width = image.getWidth();
    const int height = image.getHeight();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const auto at = [&] (int x, int y) -> std::uint8_t& { return *pixels.getPixelPointer (x, y); };
    const auto clampX = [width] (int x) { return std::clamp (x, 0, width - 1); };
    const auto clampY = [height] (int y) { return std::clamp (y, 0, height - 1); };

    // Row sums first, kept whole, then the column sums of those: the exact (2r + 1)² window sum.
    std::vector<std::uint32_t> rows (static_cast<size_t> (width) * static_cast<size_t> (height));
    for (int y = 0; y < height; ++y)
    {
        std::uint32_t sum = 0;
        for (int x = -radius; x <= radius; ++x)
            sum += at (clampX (x), y);
        for (int x = 0; x < width; ++x)
        {
            rows[static_cast<size_t> (y) * static_cast<size_t> (width) + static_cast<size_t> (x)] = sum;
            sum += at (clampX (x + radius + 1), y);
            sum -= at (clampX (x - radius), y);
        }
    }
    const auto span = static_cast<std::uint32_t> (2 * radius + 1);
    const std::uint32_t count = span * span;
    const auto row = [&] (int x, int y) { return rows[static_cast<size_t> (clampY (y)) * static_cast<size_t> (width) + static_cast<size_t> (x)]; };
    for (int x = 0; x < width; ++x)
    {
        std::uint32_t sum = 0;
        for (int y = -radius; y <= radius; ++y)
            sum += row (x, y);
        for (int y = 0; y < height; ++y)
        {
            at (x, y) = static_cast<std::uint8_t> ((sum + count / 2) / count);
            sum += row (x, y + radius + 1);
            sum -= row (x, y - radius);
        }
    }
}
} // namespace kestruneamp::quor::glyphs
