#include "PanelKit.h"

#include "face/Lettering.h"
#include "windscreen/SceneHash.h"

#include <cmath>

namespace kestruneamp::editionart
{
namespace
{
float smooth (float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// The edges inside an outline: its upper edge in one colour and its lower edge in another, each
// stroked along the outline moved that far into the shape.
struct Edge
{
    juce::Colour colour;
    float inset, width;
};

void edges (juce::Graphics& g, const Outline& outline, Edge upper, Edge lower)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (outline.path());
    g.setColour (upper.colour);
    g.strokePath (outline.translated (0.0f, upper.inset).path(), juce::PathStrokeType (upper.width));
    g.setColour (lower.colour);
    g.strokePath (outline.translated (0.0f, -lower.inset).path(), juce::PathStrokeType (lower.width));
}

// The path outside an outline, within the area: for drawing only what lies beyond its edge.
juce::Path outside (const Outline& outline, Area within)
{
    juce::Path path;
    path.addRectangle (within);
    path.addPath (outline.path());
    path.setUsingNonZeroWinding (false);
    return path;
}
} // namespace

juce::Path Outline::path() const
{
    juce::Path p;
    if (area.isEmpty())
        return p;
    const auto c = juce::jlimit (0.0f, std::min (area.getWidth(), area.getHeight()) / 2.0f, corner);
    if (c >= std::min (area.getWidth(), area.getHeight()) / 2.0f - 0.001f && std::abs (area.getWidth() - area.getHeight()) < 0.001f)
        p.addEllipse (area);
    else
        p.addRoundedRectangle (area, c);
    return p;
}

Outline Outline::reduced (float amount) const
{
    const auto shrunk = area.reduced (amount);
    return { shrunk.isEmpty() ? Area (area.getCentre(), area.getCentre()) : shrunk, std::max (0.0f, corner - amount) };
}

Outline circle (juce::Point<float> centre, float radius)
{
    return { Area (2.0f * radius, 2.0f * radius).withCentre (centre), radius };
}

Outline rounded (Area area)
{
    return { area, std::min (area.getWidth(), area.getHeight()) / 2.0f };
}

void paintPanel (juce::Image& picture, const Finish& finish, juce::Rectangle<int> area)
{
    const auto bounds = area.getIntersection (picture.getBounds());
    juce::Image::BitmapData pixels (picture, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                    juce::Image::BitmapData::writeOnly);
    const auto top = static_cast<float> (area.getY()), height = static_cast<float> (area.getHeight());
    const auto width = static_cast<float> (picture.getWidth());
    for (int row = 0; row < bounds.getHeight(); ++row)
    {
        const int y = bounds.getY() + row;
        const auto paint = finish.top.interpolatedWith (finish.bottom, (static_cast<float> (y) - top) / std::max (1.0f, height - 1.0f));
        // Each row of streaks is its own, running in lengths of 48 to 96 units.
        const float rowShade = tallowby::hcell (0, y, finish.seed) - 0.5f;
        const int length = 48 + static_cast<int> (tallowby::hcell (1, y, finish.seed) * 48.0f);
        for (int column = 0; column < bounds.getWidth(); ++column)
        {
            const int x = bounds.getX() + column;
            // A broad sheen, strongest across the middle of the face.
            const auto across = (static_cast<float> (x) - width / 2.0f) / (width / 2.0f);
            float shade = finish.sheen * (1.0f - across * across);
            if (finish.streaks > 0.0f)
            {
                const int cell = x / length;
                const auto t = smooth (static_cast<float> (x % length) / static_cast<float> (length));
                const auto a = tallowby::hcell (cell, y, finish.seed ^ 0x51u), b = tallowby::hcell (cell + 1, y, finish.seed ^ 0x51u);
                shade += finish.streaks * (0.55f * rowShade + 0.45f * (a + (b - a) * t - 0.5f));
            }
            if (finish.grain > 0.0f)
                shade += finish.grain * (tallowby::hcell (x, y, finish.seed ^ 0x9Eu) + tallowby::hcell (x + 1, y, finish.seed ^ 0x9Eu) - 1.0f);
            const auto level = [shade] (juce::uint8 c) {
                return static_cast<juce::uint8> (juce::jlimit (0, 255, static_cast<int> (std::lround (static_cast<float> (c) + shade))));
            };
            pixels.setPixelColour (column, row, juce::Colour (level (paint.getRed()), level (paint.getGreen()), level (paint.getBlue())));
        }
    }
}

void swapAreas (juce::Image& picture, juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const auto first = picture.getClippedImage (a).createCopy();
    const auto second = picture.getClippedImage (b).createCopy();
    juce::Graphics g (picture);
    g.drawImageAt (second, a.getX(), a.getY());
    g.drawImageAt (first, b.getX(), b.getY());
}

void cutGlass (juce::Image& picture, const Outline& glass)
{
    const auto bounds = glass.area.getSmallestIntegerContainer().getIntersection (picture.getBounds());
    juce::Image mask (juce::Image::SingleChannel, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillPath (glass.translated (static_cast<float> (-bounds.getX()), static_cast<float> (-bounds.getY())).path());
    }
    const juce::Image::BitmapData coverage (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData pixels (picture, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                    juce::Image::BitmapData::readWrite);
    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
        {
            const auto kept = 1.0f - static_cast<float> (*coverage.getPixelPointer (x, y)) / 255.0f;
            if (kept < 1.0f)
            {
                // Premultiplied: every channel scales with the alpha.
                auto* p = pixels.getPixelPointer (x, y);
                for (int c = 0; c < 4; ++c)
                    p[c] = static_cast<juce::uint8> (std::lround (static_cast<float> (p[c]) * kept));
            }
        }
}

void engraveLine (juce::Graphics& g, juce::Line<float> line, const Finish& finish, float width)
{
    g.setColour (finish.light.withMultipliedAlpha (0.35f));
    g.drawLine (line.getStartX(), line.getStartY() + width * 0.9f, line.getEndX(), line.getEndY() + width * 0.9f, width);
    g.setColour (finish.shade.withMultipliedAlpha (0.85f));
    g.drawLine (line, width);
}

void engraveOutline (juce::Graphics& g, const Outline& outline, const Finish& finish, float width)
{
    g.setColour (finish.light.withMultipliedAlpha (0.3f));
    g.strokePath (outline.translated (0.0f, width * 0.9f).path(), juce::PathStrokeType (width));
    g.setColour (finish.shade.withMultipliedAlpha (0.85f));
    g.strokePath (outline.path(), juce::PathStrokeType (width));
}

void screw (juce::Graphics& g, juce::Point<float> centre, float radius, const Finish& finish, int turn)
{
    const auto head = circle (centre, radius);
    // The countersink's shadow, then the head lit from above.
    g.setColour (finish.shade.withMultipliedAlpha (0.7f));
    g.fillEllipse (head.expanded (1.2f).translated (0.0f, 0.6f).area);
    g.setGradientFill (juce::ColourGradient (finish.metal.brighter (0.6f), centre.x - radius * 0.4f, centre.y - radius * 0.7f,
                                             finish.metal.darker (0.7f), centre.x + radius * 0.5f, centre.y + radius, true));
    g.fillEllipse (head.area);
    g.setColour (finish.light.withMultipliedAlpha (0.35f));
    g.drawEllipse (head.reduced (0.5f).area, 0.8f);

    // A cross-head's two cuts, turned so no two screws sit alike.
    const auto angle = juce::degreesToRadians (17.0f + 23.0f * static_cast<float> (turn));
    for (const auto a : { angle, angle + juce::MathConstants<float>::halfPi })
    {
        const juce::Point<float> along { std::cos (a) * radius * 0.62f, std::sin (a) * radius * 0.62f };
        g.setColour (finish.light.withMultipliedAlpha (0.25f));
        g.drawLine (juce::Line<float> (centre - along, centre + along).withShortenedStart (0.0f), radius * 0.32f);
        g.setColour (finish.shade.withMultipliedAlpha (0.9f));
        g.drawLine (juce::Line<float> (centre - along + juce::Point<float> (0.0f, -0.4f), centre + along + juce::Point<float> (0.0f, -0.4f)),
                    radius * 0.26f);
    }
}

void rivet (juce::Graphics& g, juce::Point<float> centre, float radius, const Finish& finish)
{
    g.setColour (finish.shade.withMultipliedAlpha (0.6f));
    g.fillEllipse (circle (centre + juce::Point<float> (0.5f, 1.0f), radius + 0.8f).area);
    g.setGradientFill (juce::ColourGradient (finish.metal.brighter (0.8f), centre.x - radius * 0.35f, centre.y - radius * 0.45f,
                                             finish.metal.darker (0.5f), centre.x + radius * 0.6f, centre.y + radius * 0.8f, true));
    g.fillEllipse (circle (centre, radius).area);
}

void raisedPlate (juce::Graphics& g, const Outline& outline, const Finish& finish, bool screws, float screwRadius)
{
    const auto path = outline.path();
    // The shadow it throws on the panel below it.
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (outside (outline, outline.area.expanded (8.0f)));
        g.setColour (finish.shade.withMultipliedAlpha (0.45f));
        g.fillPath (outline.translated (0.0f, 2.0f).expanded (0.6f).path());
        g.setColour (finish.shade.withMultipliedAlpha (0.2f));
        g.fillPath (outline.translated (0.0f, 3.5f).expanded (1.2f).path());
    }
    const auto& a = outline.area;
    g.setGradientFill (juce::ColourGradient::vertical (finish.plate.brighter (0.12f), a.getY(), finish.plate.darker (0.18f), a.getBottom()));
    g.fillPath (path);
    edges (g, outline, { finish.light.withMultipliedAlpha (0.45f), 1.2f, 1.4f }, { finish.shade.withMultipliedAlpha (0.5f), 1.2f, 1.4f });
    g.setColour (finish.shade.withMultipliedAlpha (0.6f));
    g.strokePath (path, juce::PathStrokeType (0.8f));

    if (screws)
    {
        const auto inset = std::max (screwRadius + 3.0f, std::min (a.getHeight() / 2.0f, outline.corner));
        screw (g, { a.getX() + inset, a.getCentreY() }, screwRadius, finish, static_cast<int> (a.getX()));
        screw (g, { a.getRight() - inset, a.getCentreY() }, screwRadius, finish, static_cast<int> (a.getRight()));
    }
}

void sunkenPlate (juce::Graphics& g, const Outline& outline, const Finish& finish, float depth)
{
    const auto path = outline.path();
    g.setColour (finish.shade.withMultipliedAlpha (depth));
    g.fillPath (path);
    edges (g, outline, { finish.shade.withMultipliedAlpha (0.55f), 1.6f, 2.4f }, { finish.light.withMultipliedAlpha (0.3f), 1.0f, 1.2f });
}

void seat (juce::Graphics& g, const Outline& outline, const Finish& finish, float rimWidth)
{
    const auto& a = outline.area;
    const auto inner = outline.reduced (rimWidth);

    // The cut round the outside, then the rim: lit most where it faces up, at its lower side.
    g.setColour (finish.shade.withMultipliedAlpha (0.8f));
    g.strokePath (outline.expanded (0.6f).path(), juce::PathStrokeType (1.2f));
    g.setGradientFill (juce::ColourGradient::vertical (finish.rim.darker (0.25f), a.getY(), finish.rim.brighter (0.15f), a.getBottom()));
    g.fillPath (outline.path());

    // The floor, darker under the rim's upper side where the rim shades it.
    const auto& f = inner.area;
    g.setGradientFill (juce::ColourGradient::vertical (finish.floor.darker (0.25f), f.getY(), finish.floor, f.getBottom()));
    g.fillPath (inner.path());
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (inner.path());
    g.setColour (finish.shade.withMultipliedAlpha (0.5f));
    g.strokePath (inner.translated (0.0f, 2.2f).path(), juce::PathStrokeType (3.0f));
}

void knobSeat (juce::Graphics& g, juce::Point<float> centre, float radius, const Finish& finish)
{
    seat (g, circle (centre, radius + 3.5f), finish, 2.0f);
}

void knobTicks (juce::Graphics& g, juce::Point<float> centre, float inner, float outer, const Finish& finish,
                const std::function<bool (int)>& keep)
{
    for (int stop = 0; stop <= 10; ++stop)
    {
        if (keep && ! keep (stop))
            continue;
        const auto angle = juce::degreesToRadians (-135.0f + 27.0f * static_cast<float> (stop));
        const juce::Point<float> direction { std::sin (angle), -std::cos (angle) };
        const auto major = stop == 0 || stop == 5 || stop == 10;
        const auto end = major ? outer : inner + (outer - inner) * 0.65f;
        const juce::Line<float> tick (centre + direction * inner, centre + direction * end);
        g.setColour (finish.shade.withMultipliedAlpha (0.7f));
        g.drawLine (tick.getStartX(), tick.getStartY() + 0.9f, tick.getEndX(), tick.getEndY() + 0.9f, major ? 1.8f : 1.3f);
        g.setColour (finish.ink.withMultipliedAlpha (major ? 0.85f : 0.6f));
        g.drawLine (tick, major ? 1.8f : 1.3f);
    }
}

void emblemWell (juce::Graphics& g, const std::vector<juce::Point<float>>& outline, const Finish& finish)
{
    if (outline.empty())
        return;
    juce::Path shield;
    shield.startNewSubPath (outline.front());
    for (size_t i = 1; i < outline.size(); ++i)
        shield.lineTo (outline[i]);
    shield.closeSubPath();
    shield = shield.createPathWithRoundedCorners (8.0f);
    g.setColour (finish.shade.withMultipliedAlpha (0.35f));
    g.fillPath (shield);
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shield);
        g.setColour (finish.shade.withMultipliedAlpha (0.55f));
        g.strokePath (shield, juce::PathStrokeType (2.4f), juce::AffineTransform::translation (0.0f, 1.8f));
    }
    g.setColour (finish.rim.withMultipliedAlpha (0.55f));
    g.strokePath (shield, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 0.8f));
    g.setColour (finish.shade.withMultipliedAlpha (0.8f));
    g.strokePath (shield, juce::PathStrokeType (1.0f));
}

void rivetedSeam (juce::Graphics& g, juce::Line<float> seam, const Finish& finish, float pitch, float radius)
{
    engraveLine (g, seam, finish, 1.3f);
    const auto length = seam.getLength();
    const int count = std::max (1, static_cast<int> (std::floor (length / pitch)));
    const auto step = length / static_cast<float> (count);
    // The rivets stand beside the line, on the plate that overlaps it.
    const auto normal = juce::Point<float> (-(seam.getEndY() - seam.getStartY()), seam.getEndX() - seam.getStartX()) / std::max (length, 1.0f);
    for (int i = 0; i <= count; ++i)
        rivet (g, seam.getPointAlongLine (step * static_cast<float> (i)) + normal * (radius + 3.0f), radius, finish);
}

void engraveWord (juce::Graphics& g, const juce::String& text, Area box, float height, juce::Colour colour, const Finish& finish,
                  float kerning)
{
    const auto size = juce::Point<float> (box.getWidth(), box.getHeight());
    face::drawKernedText (g, text, finish.shade.withMultipliedAlpha (0.8f), box.getPosition().translated (0.0f, -0.8f), size, height, kerning, 0.0f);
    face::drawKernedText (g, text, finish.light.withMultipliedAlpha (0.3f), box.getPosition().translated (0.0f, 0.9f), size, height, kerning, 0.0f);
    face::drawKernedText (g, text, colour, box.getPosition(), size, height, kerning, 0.0f);
}

void glassFrame (juce::Graphics& g, Area glass, Area frame, const Finish& finish)
{
    const Outline outer { frame, 10.0f }, window { glass.expanded (1.0f), 6.0f };
    juce::Path body = outer.path();
    body.addPath (window.path());
    body.setUsingNonZeroWinding (false);

    g.setGradientFill (juce::ColourGradient::vertical (finish.plate.darker (0.35f), frame.getY(), finish.plate.darker (0.1f), frame.getBottom()));
    g.fillPath (body);
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (body);
        // The bevel falling towards the glass: lit along the glass's lower edge, where it faces up.
        g.setColour (finish.rim.withMultipliedAlpha (0.9f));
        g.strokePath (window.expanded (1.5f).path(), juce::PathStrokeType (2.0f));
        g.setColour (finish.light.withMultipliedAlpha (0.55f));
        g.strokePath (window.expanded (2.0f).translated (0.0f, 1.2f).path(), juce::PathStrokeType (1.2f));
        g.setColour (finish.shade.withMultipliedAlpha (0.5f));
        g.strokePath (outer.translated (0.0f, -2.0f).path(), juce::PathStrokeType (3.0f));
        g.setColour (finish.light.withMultipliedAlpha (0.25f));
        g.strokePath (outer.reduced (1.0f).path(), juce::PathStrokeType (1.0f));
    }
    // The gasket at the glass and the groove where the frame meets the panel.
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.strokePath (window.path(), juce::PathStrokeType (1.6f));
    engraveOutline (g, outer.expanded (1.0f), finish, 1.4f);
}
} // namespace kestruneamp::editionart
