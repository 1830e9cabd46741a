#include "Dashboards.h"

#include "PanelKit.h"
#include "editions/b/QuorFace.h"
#include "face/EditionFaces.h"
#include "face/Lettering.h"

#include <cmath>

namespace kestruneamp::editionart
{
// The drawing of this one dashboard, named apart from the other dashboards' in a unity build.
namespace roverCabin
{
// The rover's cabin: a moulded dash under the windscreen and a brushed aluminium control panel,
// by day and by night.
struct Cabin
{
    Finish dash, panel;
    juce::Colour dialFace, dialInk, needle;
    std::array<juce::Colour, 3> bands; // the dial's scale: green, amber, red
};

Cabin cabinOf (bool dark)
{
    Cabin c;
    auto& p = c.panel;
    p.top = juce::Colour (dark ? 0xFF2A2C2Fu : 0xFF55585Bu);
    p.bottom = juce::Colour (dark ? 0xFF1C1D1Fu : 0xFF3B3D40u);
    p.floor = juce::Colour (dark ? 0xFF060607u : 0xFF101112u);
    p.rim = juce::Colour (dark ? 0xFF5C6064u : 0xFF9A9FA3u);
    p.shade = juce::Colour (0xFF000000u);
    p.light = juce::Colour (dark ? 0xFFA8ACA6u : 0xFFF2F4EEu);
    p.plate = juce::Colour (dark ? 0xFF303235u : 0xFF64686Cu);
    p.metal = juce::Colour (dark ? 0xFF6C7074u : 0xFFB4B8BCu);
    p.ink = juce::Colour (dark ? 0xFF9EA39Au : 0xFFD6DAD2u);
    p.sheen = dark ? 4.0f : 8.0f;
    p.streaks = dark ? 5.0f : 9.0f;
    p.seed = 0x0B0A7u;

    c.dash = p;
    c.dash.top = juce::Colour (dark ? 0xFF1D1E20u : 0xFF3A3C3Fu);
    c.dash.bottom = juce::Colour (dark ? 0xFF161718u : 0xFF2D2F31u);
    c.dash.plate = juce::Colour (dark ? 0xFF26282Au : 0xFF47494Cu);
    c.dash.streaks = 0.0f;
    c.dash.grain = 1.5f;

    c.dialFace = juce::Colour (dark ? 0xFF121416u : 0xFFE6E1CFu);
    c.dialInk = juce::Colour (dark ? 0xFFBFE8CCu : 0xFF1A1B1Cu);
    c.needle = juce::Colour (dark ? 0xFFFF6450u : 0xFFCC3426u);
    c.bands = { juce::Colour (dark ? 0xFF3F8A5Au : 0xFF4C9A5Cu), juce::Colour (dark ? 0xFFB99A3Au : 0xFFDDB445u),
                juce::Colour (dark ? 0xFFB8443Au : 0xFFC8402Fu) };
    return c;
}

// The dial the world's needle stands in: its pivot and radius are where the world draws the needle.
const juce::Point<float> pivot { 119.2f, 564.9f };
constexpr float dialRadius = 36.8f;
// The needle's sweep, from 210 degrees (at rest) to -30 (full), counter-clockwise from the right.
juce::Point<float> onDial (float reading, float radius)
{
    const auto a = juce::degreesToRadians (210.0f - 240.0f * reading);
    return pivot + juce::Point<float> (std::cos (a), -std::sin (a)) * radius;
}

juce::Path dialArc (float from, float to, float radius)
{
    juce::Path arc;
    // The framework's arcs run clockwise from the top.
    const auto angle = [] (float reading) { return juce::degreesToRadians (-120.0f + 240.0f * reading); };
    arc.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, angle (from), angle (to), true);
    return arc;
}

// The gauge: a chrome bezel, the face with its coloured scale, ticks and numerals, and the hub in
// the needle's colour, which the world reads to colour its needle.
void gauge (juce::Graphics& g, const Cabin& c, bool dark)
{
    const auto& f = c.panel;
    raisedPlate (g, { { pivot.x - 56.0f, 522.0f, 112.0f, 92.0f }, 14.0f }, c.dash);
    seat (g, circle (pivot, dialRadius + 4.5f), f, 2.6f);
    g.setGradientFill (juce::ColourGradient (c.dialFace.brighter (dark ? 0.1f : 0.05f), pivot.x, pivot.y - dialRadius, c.dialFace.darker (0.15f),
                                             pivot.x, pivot.y + dialRadius, false));
    g.fillEllipse (circle (pivot, dialRadius + 1.9f).area);

    const std::array<std::pair<float, float>, 3> spans { { { 0.0f, 0.6f }, { 0.6f, 0.8f }, { 0.8f, 1.0f } } };
    for (size_t i = 0; i < spans.size(); ++i)
    {
        g.setColour (c.bands[i]);
        g.strokePath (dialArc (spans[i].first, spans[i].second, 0.75f * dialRadius), juce::PathStrokeType (0.07f * dialRadius));
    }
    g.setColour (c.dialInk);
    for (int tick = 0; tick <= 20; ++tick)
    {
        const auto reading = static_cast<float> (tick) / 20.0f;
        const auto major = tick % 2 == 0;
        g.drawLine (juce::Line<float> (onDial (reading, (major ? 0.8f : 0.85f) * dialRadius), onDial (reading, 0.96f * dialRadius)),
                    major ? 1.4f : 0.8f);
    }
    g.setFont (face::kernedFont (8.2f, 0.0f));
    for (int n = 0; n <= 10; n += 2)
    {
        const auto at = onDial (static_cast<float> (n) / 10.0f, 0.56f * dialRadius);
        g.drawText (juce::String (n), Area (16.0f, 10.0f).withCentre (at), juce::Justification::centred, false);
    }
    g.setFont (face::kernedFont (6.5f, 0.2f));
    g.drawText ("VU", Area (30.0f, 9.0f).withCentre (pivot + juce::Point<float> (0.0f, 0.45f * dialRadius)), juce::Justification::centred, false);

    // The glass's reflection across the face's top.
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (circle (pivot, dialRadius + 1.9f).path());
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (dark ? 0.06f : 0.16f), pivot.y - dialRadius,
                                                           juce::Colours::white.withAlpha (0.0f), pivot.y - 0.2f * dialRadius));
        g.fillEllipse (circle (pivot + juce::Point<float> (-6.0f, -14.0f), dialRadius * 0.9f).area);
    }
    g.setColour (c.needle.darker (0.5f));
    g.fillEllipse (circle (pivot, 4.6f).area);
    g.setColour (c.needle);
    g.fillEllipse (circle (pivot, 3.4f).area);
}

// A ventilation grille: slats in a recessed frame.
void vent (juce::Graphics& g, Area area, const Finish& f)
{
    sunkenPlate (g, { area, 8.0f }, f, 0.55f);
    const auto inner = area.reduced (10.0f, 7.0f);
    for (float y = inner.getY(); y < inner.getBottom(); y += 7.0f)
    {
        const Area slat { inner.getX(), y, inner.getWidth(), 3.2f };
        g.setGradientFill (juce::ColourGradient::vertical (f.light.withAlpha (0.28f), slat.getY(), f.shade.withAlpha (0.35f), slat.getBottom()));
        g.fillRoundedRectangle (slat, 1.6f);
    }
    engraveOutline (g, { area, 8.0f }, f, 1.0f);
}

// A grab rail bolted to the dash: a round bar standing off two posts.
void grabRail (juce::Graphics& g, juce::Line<float> rail, const Finish& f)
{
    for (const auto end : { rail.getStart(), rail.getEnd() })
    {
        raisedPlate (g, circle (end, 9.0f), f);
        screw (g, end, 3.4f, f, static_cast<int> (end.x));
    }
    const auto bar = Area (rail.getStartX() + 6.0f, rail.getStartY() - 6.0f, rail.getLength() - 12.0f, 12.0f);
    g.setColour (f.shade.withMultipliedAlpha (0.45f));
    g.fillRoundedRectangle (bar.translated (0.0f, 5.0f), 6.0f);
    g.setGradientFill (juce::ColourGradient::vertical (f.metal.brighter (0.5f), bar.getY(), f.metal.darker (0.8f), bar.getBottom()));
    g.fillRoundedRectangle (bar, 6.0f);
    g.setColour (f.light.withMultipliedAlpha (0.5f));
    g.drawLine (bar.getX() + 6.0f, bar.getY() + 3.0f, bar.getRight() - 6.0f, bar.getY() + 3.0f, 1.2f);
}

// The dash under the windscreen: its padded top with a stitched seam, the gauge, two vents, a grab
// rail and the rover's name plate.
void dash (juce::Graphics& g, const Cabin& c, bool dark)
{
    const auto& d = c.dash;
    // The pad's rounded edge catches the light under the windscreen's frame.
    g.setGradientFill (juce::ColourGradient::vertical (d.light.withAlpha (dark ? 0.05f : 0.12f), 531.0f, d.light.withAlpha (0.0f), 552.0f));
    g.fillRect (Area (0.0f, 531.0f, 1672.0f, 21.0f));
    g.setGradientFill (juce::ColourGradient::vertical (d.shade.withAlpha (0.0f), 552.0f, d.shade.withAlpha (0.35f), 560.0f));
    g.fillRect (Area (0.0f, 552.0f, 1672.0f, 8.0f));
    for (float x = 200.0f; x < 1660.0f; x += 9.0f)
    {
        g.setColour (d.shade.withMultipliedAlpha (0.5f));
        g.fillRoundedRectangle (Area (x, 546.6f, 5.0f, 1.6f), 0.8f);
        g.setColour (d.light.withMultipliedAlpha (dark ? 0.12f : 0.22f));
        g.fillRoundedRectangle (Area (x, 545.4f, 5.0f, 1.4f), 0.7f);
    }

    vent (g, { 372.0f, 572.0f, 280.0f, 52.0f }, d);
    vent (g, { 1020.0f, 572.0f, 280.0f, 52.0f }, d);
    grabRail (g, { 700.0f, 600.0f, 972.0f, 600.0f }, d);
    raisedPlate (g, { { 1402.0f, 574.0f, 196.0f, 44.0f }, 6.0f }, d, true, 3.6f);
    engraveWord (g, "QUORVALE", { 1402.0f, 574.0f, 196.0f, 44.0f }, 21.0f, d.ink.withMultipliedAlpha (dark ? 0.7f : 0.9f), d, 0.32f);
    gauge (g, c, dark);
}

// The control panel and the seats of its controls.
void controlPanel (juce::Graphics& g, const Cabin& c, const face::Places& places)
{
    const auto& f = c.panel;
    int turn = 0;
    for (const auto corner : { juce::Point<float> { 22.0f, 703.0f }, { 1650.0f, 703.0f }, { 22.0f, 921.0f }, { 1650.0f, 921.0f } })
        screw (g, corner, 4.2f, f, ++turn);

    seat (g, { quor::tunerStripArea, 8.0f }, f, 2.0f);
    for (int hole = 0; hole < static_cast<int> (places.holes.size()); ++hole)
        seat (g, { face::holeKeyBounds (places, hole).toFloat().expanded (2.0f), 6.5f }, f, 2.0f);
    for (const auto& brand : { quor::brandLeftArea, quor::brandRightArea })
        raisedPlate (g, { brand, 4.0f }, f, true, 3.0f);
    emblemWell (g, { { 790.0f, 645.0f }, { 882.0f, 645.0f }, { 898.0f, 662.0f }, { 898.0f, 736.0f }, { 881.0f, 753.0f }, { 791.0f, 753.0f }, { 774.0f, 736.0f }, { 774.0f, 662.0f } }, f);

    for (const auto& column : { quor::inFaderColumn, quor::outFaderColumn, quor::compColumn, quor::blendColumn })
        seat (g, rounded (column), f, 2.0f);
    for (const float x : { 1024.0f, 1086.0f, 1148.0f }) // the octave, chorus and reverb faders
        seat (g, rounded ({ x - 8.0f, 816.0f, 16.0f, 96.0f }), f, 2.0f);
    for (const auto& column : { quor::inMeterColumn, quor::outMeterColumn, quor::squeezeColumn })
        seat (g, { column.expanded (1.0f), 4.0f }, f, 1.6f);
    for (const auto& lamp : { Area { 136.0f, 761.0f, 14.0f, 14.0f }, Area { 1520.0f, 761.0f, 14.0f, 14.0f } })
        seat (g, circle (lamp.getCentre(), 9.0f), f, 1.8f);

    // The lever's gate, its detents marked away from its words.
    const auto x = quor::leverArea.getX() + 26.0f;
    seat (g, rounded ({ x - 5.0f, quor::leverStops.front() - 14.0f, 10.0f, quor::leverStops.back() - quor::leverStops.front() + 28.0f }), f, 1.6f);
    for (const float stop : quor::leverStops)
        engraveLine (g, { x - 22.0f, stop, x - 10.0f, stop }, f, 1.2f);

    // The knobs: the drive's ring stands two units above its knob's middle, and its seat takes it in.
    const auto drive = places.drive.getCentre();
    knobSeat (g, drive, 56.0f, f);
    knobTicks (g, drive, 63.0f, 69.0f, f, [] (int stop) { return stop < 4 || stop > 6; });
    for (const auto centre : { juce::Point<float> { 566.0f, 846.0f }, { 742.0f, 832.0f }, { 830.0f, 832.0f }, { 918.0f, 832.0f } })
        knobSeat (g, centre, 35.75f, f);

    seat (g, { quor::cabinetArea, 6.0f }, f, 2.0f);
    for (const auto& track : { quor::lowCutArea, quor::highCutArea })
        seat (g, rounded (track), f, 2.0f);
}
} // namespace roverCabin

juce::Image quorvaleDashboard (bool dark)
{
    using namespace roverCabin;
    const auto cabin = cabinOf (dark);
    const auto places = quor::facePlaces();
    const Area glass { 14.0f, 10.0f, 1644.0f, 510.0f };
    constexpr int panelTop = 690;
    juce::Image picture (juce::Image::ARGB, 1672, 941, true, juce::SoftwareImageType());
    paintPanel (picture, cabin.dash, { 0, 0, 1672, panelTop });
    paintPanel (picture, cabin.panel, { 0, panelTop, 1672, 941 - panelTop });
    {
        juce::Graphics g (picture);
        // The panel's top edge catches the light; the dash above throws its shadow on it.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.35f), static_cast<float> (panelTop),
                                                           juce::Colours::black.withAlpha (0.0f), static_cast<float> (panelTop) + 8.0f));
        g.fillRect (Area (0.0f, static_cast<float> (panelTop), 1672.0f, 8.0f));
        g.setColour (cabin.panel.light.withAlpha (0.35f));
        g.drawLine (0.0f, static_cast<float> (panelTop) + 0.5f, 1672.0f, static_cast<float> (panelTop) + 0.5f, 1.0f);
        engraveLine (g, { 0.0f, static_cast<float> (panelTop) - 1.0f, 1672.0f, static_cast<float> (panelTop) - 1.0f }, cabin.dash, 1.4f);

        glassFrame (g, glass, { 2.0f, 2.0f, 1668.0f, 528.0f }, cabin.dash);
        dash (g, cabin, dark);
        controlPanel (g, cabin, places);
    }
    cutGlass (picture, { glass, 6.0f });
    return picture;
}
} // namespace kestruneamp::editionart
