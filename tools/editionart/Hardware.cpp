#include "Hardware.h"

#include <cmath>

namespace kestruneamp::editionart
{
namespace
{
juce::Colour scaled (juce::Colour c, float k)
{
    const auto channel = [k] (juce::uint8 v) {
        return static_cast<juce::uint8> (juce::jlimit (0, 255, static_cast<int> (std::lround (static_cast<float> (v) * k))));
    };
    return { channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()) };
}

float clamp01 (float v)
{
    return juce::jlimit (0.0f, 1.0f, v);
}
} // namespace

juce::Image knob (int side, const KnobFinish& finish)
{
    juce::Image picture (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    const auto centre = static_cast<float> (side) / 2.0f;
    const auto radius = centre - 1.0f;
    constexpr float capEdge = 0.76f, chamferEdge = 0.83f;
    constexpr int grooves = 60;
    // The light comes from above, a little from the left.
    const float lx = -0.35f, ly = -0.94f;

    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const auto dx = static_cast<float> (x) + 0.5f - centre, dy = static_cast<float> (y) + 0.5f - centre;
            const auto distance = std::sqrt (dx * dx + dy * dy);
            const auto cover = clamp01 (radius - distance + 0.5f);
            if (cover <= 0.0f)
                continue;
            const auto r = distance / radius;
            const auto nx = distance > 0.0f ? dx / distance : 0.0f, ny = distance > 0.0f ? dy / distance : 0.0f;
            const auto facing = nx * lx + ny * ly; // -1 away from the light, 1 towards it
            const auto angle = std::atan2 (dy, dx);

            juce::Colour colour;
            if (r > chamferEdge)
            {
                // The skirt: grooves round it, its edge rolling away into shadow.
                const auto groove = 0.5f + 0.5f * std::cos (static_cast<float> (grooves) * angle);
                const auto roll = 1.0f - 0.55f * std::pow (clamp01 ((r - chamferEdge) / (1.0f - chamferEdge)), 3.0f);
                const auto lit = 0.62f + 0.3f * facing;
                colour = scaled (finish.skirt, roll * lit * (0.72f + 0.38f * groove));
            }
            else if (r > capEdge)
            {
                // The chamfer from the skirt down to the cap, bright where it faces the light.
                const auto lit = clamp01 (0.5f + 0.55f * facing);
                colour = scaled (finish.cap, 0.55f).interpolatedWith (finish.light, lit * 0.8f);
            }
            else
            {
                // The spun cap: a soft fall away from the light, the two lobes of its spun sheen and
                // fine rings.
                const auto fall = 0.86f + 0.14f * (-(dx * lx + dy * ly) / (radius * capEdge));
                const auto lobes = std::pow (std::abs (std::cos (angle - 0.8f)), 8.0f);
                const auto rings = 0.012f * std::sin (distance * 0.9f) + 0.015f * std::sin (distance * 0.37f + 1.3f);
                colour = scaled (finish.cap, fall + rings).interpolatedWith (finish.light, 0.4f * lobes * clamp01 (r * 1.6f));
            }
            // The thin dark steps between the parts.
            const auto step = std::min (std::abs (r - capEdge), std::abs (r - chamferEdge)) * radius;
            if (step < 1.0f)
                colour = colour.interpolatedWith (juce::Colours::black, 0.45f * (1.0f - step));
            pixels.setPixelColour (x, y, colour.withAlpha (cover));
        }
    return picture;
}

juce::Image faderCap (juce::Colour body, juce::Colour index)
{
    juce::Image picture (juce::Image::ARGB, 64, 32, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    const juce::Rectangle<float> bar { 2.0f, 2.0f, 60.0f, 28.0f };
    g.setGradientFill (juce::ColourGradient::vertical (body.brighter (0.7f), bar.getY(), body.darker (0.5f), bar.getBottom()));
    g.fillRoundedRectangle (bar, 5.0f);
    // A groove across the cap's face, where the finger rests, and the index line over it.
    g.setColour (body.darker (0.6f));
    g.fillRect (juce::Rectangle<float> (6.0f, 14.0f, 52.0f, 4.0f));
    g.setColour (body.brighter (0.9f).withAlpha (0.6f));
    g.fillRect (juce::Rectangle<float> (6.0f, 18.0f, 52.0f, 1.5f));
    g.setColour (index);
    g.fillRect (juce::Rectangle<float> (30.5f, 3.0f, 3.0f, 26.0f));
    return picture;
}

juce::String markSvg (int motif, juce::Colour tint)
{
    const auto colour = "#" + tint.toDisplayString (false);
    const auto deep = "#" + tint.darker (0.9f).toDisplayString (false);
    juce::String art;
    if (motif == 0) // a ringed planet behind the V
        art = "  <circle cx=\"50\" cy=\"50\" r=\"24\" fill=\"" + deep + "\"/>\n"
                                                                        "  <ellipse cx=\"50\" cy=\"52\" rx=\"40\" ry=\"11\" fill=\"none\" stroke=\""
              + colour + "\" stroke-width=\"3\" transform=\"rotate(-14 50 52)\"/>\n";
    else if (motif == 1) // three waves under the V
        for (int i = 0; i < 3; ++i)
        {
            const auto y = juce::String (66 + 8 * i);
            art += "  <path d=\"M24 " + y + " q6.5 -6 13 0 t13 0 t13 0 t13 0\" fill=\"none\" stroke=\"" + (i == 0 ? colour : deep)
                   + "\" stroke-width=\"3.5\" stroke-linecap=\"round\"/>\n";
        }
    else // an observatory's dome with a star above it
        art = "  <path d=\"M22 70 a28 28 0 0 1 56 0 z\" fill=\"" + deep + "\"/>\n"
                                                                          "  <path d=\"M50 14 l3 8 l8 0 l-6.5 5 l2.5 8 l-7 -5 l-7 5 l2.5 -8 l-6.5 -5 l8 0 z\" fill=\""
              + colour + "\"/>\n";

    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" width=\"100\" height=\"100\">\n"
           "  <circle cx=\"50\" cy=\"50\" r=\"46\" fill=\"none\" stroke=\""
           + colour + "\" stroke-width=\"5\"/>\n"
                      "  <circle cx=\"50\" cy=\"50\" r=\"39\" fill=\"none\" stroke=\""
           + deep + "\" stroke-width=\"2\"/>\n"
           + art + "  <path d=\"M29 31 L50 73 L71 31\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"9\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n"
                                                                                           "</svg>\n";
}
} // namespace kestruneamp::editionart
