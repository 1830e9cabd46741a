#include "Dashboards.h"

#include "windscreen/SceneHash.h"

#include <cmath>

namespace kestruneamp::editionart
{
// The walker's forest at dusk, drawn as the still its glass shows without a live scene.
namespace walkersDusk
{
using Area = juce::Rectangle<float>;
using tallowby::hcell;

constexpr float width = 1672.0f, height = 525.0f, horizon = 330.0f;
const juce::Point<float> sun { 1150.0f, 286.0f };

// The caps' glowing colours, as the forest's own.
const std::array<juce::Colour, 4> caps { juce::Colour (0xFF3FCFAEu), juce::Colour (0xFF4B93D8u), juce::Colour (0xFF9A62E2u),
                                         juce::Colour (0xFF2FB79Au) };

void sky (juce::Graphics& g)
{
    juce::ColourGradient fall (juce::Colour (0xFF120E26u), 0.0f, 0.0f, juce::Colour (0xFF5A2E4Cu), 0.0f, horizon, false);
    fall.addColour (0.7, juce::Colour (0xFF33203Fu));
    g.setGradientFill (fall);
    g.fillRect (Area (0.0f, 0.0f, width, horizon + 4.0f));

    // The low sun's glow, then the sun.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xB0E8783Cu), sun.x, sun.y, juce::Colour (0x00E8783Cu), sun.x - 520.0f, sun.y, true));
    g.fillRect (Area (0.0f, 0.0f, width, horizon + 4.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFE9A8u), sun.x, sun.y, juce::Colour (0xFFF2B45Cu), sun.x + 22.0f, sun.y, true));
    g.fillEllipse (Area (44.0f, 44.0f).withCentre (sun));

    for (int i = 0; i < 260; ++i)
    {
        const auto x = hcell (i, 0, 0x57A75u) * width, y = hcell (i, 1, 0x57A75u) * horizon * 0.8f;
        const auto bright = hcell (i, 2, 0x57A75u);
        g.setColour (juce::Colours::white.withAlpha (0.15f + 0.6f * bright * (1.0f - y / horizon)));
        g.fillEllipse (Area (0.8f + 1.4f * bright, 0.8f + 1.4f * bright).withCentre ({ x, y }));
    }
}

// A ridge of hills along the horizon, its height a sum of slow waves.
void hills (juce::Graphics& g, float base, float rise, float phase, juce::Colour colour)
{
    juce::Path ridge;
    ridge.startNewSubPath (0.0f, height);
    for (float x = 0.0f; x <= width; x += 8.0f)
        ridge.lineTo (x, base - rise * (0.55f + 0.25f * std::sin (x * 0.004f + phase) + 0.2f * std::sin (x * 0.011f + 2.0f * phase)));
    ridge.lineTo (width, height);
    ridge.closeSubPath();
    g.setColour (colour);
    g.fillPath (ridge);
}

// A glowing mushroom standing at `foot`, `size` tall.
void mushroom (juce::Graphics& g, juce::Point<float> foot, float size, juce::Colour cap, float haze)
{
    const auto stemColour = juce::Colour (0xFFB8D8D0u).interpolatedWith (juce::Colour (0xFF3A2E48u), haze);
    const auto glow = cap.interpolatedWith (juce::Colour (0xFF3A2E48u), haze);
    const Area top { foot.x - size * 0.62f, foot.y - size * 1.05f, size * 1.24f, size * 0.62f };

    g.setGradientFill (juce::ColourGradient (glow.withAlpha (0.22f), top.getCentreX(), top.getCentreY(), glow.withAlpha (0.0f),
                                             top.getCentreX() + size * 1.0f, top.getCentreY(), true));
    g.fillEllipse (top.expanded (size * 0.45f));

    juce::Path stem;
    stem.startNewSubPath (foot.x - size * 0.1f, foot.y);
    stem.quadraticTo (foot.x - size * 0.05f, foot.y - size * 0.5f, foot.x - size * 0.07f, top.getCentreY());
    stem.lineTo (foot.x + size * 0.07f, top.getCentreY());
    stem.quadraticTo (foot.x + size * 0.05f, foot.y - size * 0.5f, foot.x + size * 0.1f, foot.y);
    stem.closeSubPath();
    g.setGradientFill (juce::ColourGradient::horizontal (stemColour.darker (0.6f), foot.x - size * 0.1f, stemColour, foot.x + size * 0.1f));
    g.fillPath (stem);

    juce::Path dome;
    dome.addPieSegment (top.withHeight (top.getHeight() * 2.0f), -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, 0.0f);
    g.setGradientFill (juce::ColourGradient (glow.brighter (0.5f), top.getCentreX() - size * 0.15f, top.getY(), glow.darker (0.7f),
                                             top.getCentreX(), top.getBottom(), false));
    g.fillPath (dome);
    // Its spots, lit.
    for (int i = 0; i < 5; ++i)
    {
        const auto across = (hcell (i, static_cast<int> (foot.x), 0x5907u) - 0.5f) * 0.8f;
        const auto up = 0.25f + 0.6f * hcell (i, static_cast<int> (foot.y), 0x5907u);
        g.setColour (juce::Colours::white.withAlpha (0.55f * (1.0f - haze)));
        g.fillEllipse (Area (size * 0.07f, size * 0.05f).withCentre ({ top.getCentreX() + across * top.getWidth(), top.getBottom() - up * top.getHeight() }));
    }
}

void forest (juce::Graphics& g)
{
    hills (g, horizon + 6.0f, 40.0f, 0.3f, juce::Colour (0xFF2A1C36u));
    // Three depths of mushrooms, the far ones small and hazy.
    for (int depth = 0; depth < 3; ++depth)
    {
        const auto d = static_cast<float> (depth);
        const int count = 22 - 7 * depth;
        for (int i = 0; i < count; ++i)
        {
            const auto x = (static_cast<float> (i) + 0.2f + 0.6f * hcell (i, depth, 0xF0E57u)) * width / static_cast<float> (count);
            const auto foot = horizon + 8.0f + 60.0f * d + 28.0f * hcell (i, depth + 9, 0xF0E57u);
            const auto size = (18.0f + 26.0f * hcell (i, depth + 3, 0xF0E57u)) * (1.0f + 1.6f * d);
            mushroom (g, { x, foot }, size, caps[static_cast<size_t> (i + depth) % caps.size()], 0.6f - 0.3f * d);
        }
        if (depth == 0)
            hills (g, horizon + 34.0f, 14.0f, 1.7f, juce::Colour (0xFF1E1528u));
    }
    // The forest floor and the glowing specks on it.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x00140E1Cu), horizon + 60.0f, juce::Colour (0xF0140E1Cu), height));
    g.fillRect (Area (0.0f, horizon + 60.0f, width, height - horizon - 60.0f));
    for (int i = 0; i < 420; ++i)
    {
        const auto x = hcell (i, 5, 0x5BEC5u) * width, y = horizon + 20.0f + hcell (i, 6, 0x5BEC5u) * (height - horizon - 20.0f);
        g.setColour (caps[static_cast<size_t> (i) % caps.size()].withAlpha (0.25f + 0.5f * hcell (i, 7, 0x5BEC5u)));
        const auto r = 0.8f + 2.2f * (y - horizon) / (height - horizon);
        g.fillEllipse (Area (r, r).withCentre ({ x, y }));
    }
}
} // namespace walkersDusk

juce::Image cindralStill()
{
    using namespace walkersDusk;
    juce::Image picture (juce::Image::RGB, static_cast<int> (width), static_cast<int> (height), true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    sky (g);
    forest (g);
    return picture;
}
} // namespace kestruneamp::editionart
