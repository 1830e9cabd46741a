#include "TunerDraw.h"

#include "FaceplateTypeface.h"

#include "analysis/TunerAnalysis.h"
#include "analysis/TunerReadout.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::tunerdraw
{
namespace
{
juce::Colour scaledAlpha (juce::Colour c, float k)
{
    return c.withAlpha (static_cast<juce::uint8> (std::min (255.0f, std::round (static_cast<float> (c.getAlpha()) * k))));
}

juce::Colour blend (juce::Colour a, juce::Colour b, float p)
{
    return a.interpolatedWith (b, std::clamp (p, 0.0f, 1.0f));
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification j)
{
    g.drawText (text, area, j, false);
}
} // namespace

Style stripStyle()
{
    Style style;
    style.font = setFaceplateFont (loadFaceplateTypeface(), 13.0f).withExtraKerningFactor (0.05f);
    return style;
}

StringRows stringRowsFrom (const TunerAnalysis& analysis)
{
    StringRows rows;
    rows.count = std::clamp (analysis.stringCount, 0, 6);
    const auto& result = analysis.result;
    for (int i = 0; i < rows.count; ++i)
    {
        auto& row = rows.rows[static_cast<size_t> (i)];
        row.note = analysis.midiNotes[static_cast<size_t> (i)];
        if (i >= result.count)
            continue;
        const auto& reading = result.readings[static_cast<size_t> (i)];
        switch (reading.state)
        {
            case 3:
                row.state = 3;
                row.sharp = reading.cents > 0.0f;
                break;
            case 2:
                row.state = 2;
                row.cents = std::clamp (reading.cents, -50.0f, 50.0f);
                row.inTune = std::abs (reading.cents) <= 2.5f;
                row.sharp = reading.cents > 0.0f;
                break;
            case 1:
                row.state = 1;
                break;
            default:
                break;
        }
    }
    return rows;
}

juce::String noteName (int midiNote)
{
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[((midiNote % 12) + 12) % 12];
}

void drawStringRow (juce::Graphics& g, const StringRows& rows, const Style& style, juce::Rectangle<float> area)
{
    const auto count = std::min (rows.count, 6);
    if (count <= 0)
        return;

    const auto c = (area.getWidth() - static_cast<float> (count - 1) * 8.0f) / static_cast<float> (count);
    auto widest = 0.0f;
    for (int j = 0; j < count; ++j)
        widest = std::max (widest, style.font.getStringWidthFloat (noteName (rows.rows[static_cast<size_t> (j)].note)));
    const auto nameWidth = std::ceil (widest + 0.25f * style.font.getHeight());

    for (int j = 0; j < count; ++j)
        drawStringCell (g, rows.rows[static_cast<size_t> (j)], style,
                        { area.getX() + static_cast<float> (j) * (c + 8.0f), area.getY(), std::max (c, 0.0f), area.getHeight() },
                        nameWidth);
}

void drawStringCell (juce::Graphics& g, const StringRow& row, const Style& style, juce::Rectangle<float> cell,
                     float nameWidth)
{
    const auto x = cell.getX();
    const auto y = cell.getY();
    const auto w = cell.getWidth();
    const auto h = cell.getHeight();
    const auto n = std::min (w, nameWidth);
    g.setFont (style.font);
    const auto name = noteName (row.note);

    if (row.state == 3 && style.font.getStringWidthFloat ("FAR") > w - nameWidth)
    {
        g.setColour (style.farColour);
        drawText (g, name, { x, y, n, h }, juce::Justification::centredLeft);
        drawText (g, row.sharp ? "+" : "-", { x + n, y, std::max (w - n, 0.0f), h }, juce::Justification::centred);
        return;
    }

    g.setColour (row.inTune ? style.inTuneColour : row.state == 0 ? style.dimColour
                                                                  : style.textColour);
    drawText (g, name, { x, y, n, h }, juce::Justification::centredLeft);
    drawCellMarker (g, row, style, { x + n, y, std::max (w - n, 0.0f), h });
}

void drawCellMarker (juce::Graphics& g, const StringRow& row, const Style& style, juce::Rectangle<float> area)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto cy = y + h / 2.0f;
    const auto f = style.font.getHeight();

    if (row.state == 3)
    {
        g.setFont (style.font);
        g.setColour (style.farColour);
        const auto room = w > 1.6f * style.font.getStringWidthFloat ("FAR");
        drawText (g, "FAR", area,
                  ! room      ? juce::Justification::centred
                  : row.sharp ? juce::Justification::centredRight
                              : juce::Justification::centredLeft);
        return;
    }
    if (row.state == 1)
    {
        const auto s = 0.85f * std::min (f, h);
        const auto q = 0.86f * s;
        const auto cx = x + w / 2.0f;
        juce::Path plectrum;
        plectrum.startNewSubPath (cx - 0.5f * q, cy - 0.38f * s);
        plectrum.cubicTo (cx - 0.3f * q, cy - 0.54f * s, cx + 0.3f * q, cy - 0.54f * s, cx + 0.5f * q, cy - 0.38f * s);
        plectrum.cubicTo (cx + 0.52f * q, cy + 0.05f * s, cx + 0.16f * q, cy + 0.42f * s, cx, cy + 0.5f * s);
        plectrum.cubicTo (cx - 0.16f * q, cy + 0.42f * s, cx - 0.52f * q, cy + 0.05f * s, cx - 0.5f * q, cy - 0.38f * s);
        plectrum.closeSubPath();
        g.setColour (style.farColour);
        g.strokePath (plectrum, juce::PathStrokeType (std::max (1.2f, 0.09f * s), juce::PathStrokeType::mitered,
                                                      juce::PathStrokeType::butt));
        return;
    }
    if (row.state == 0)
    {
        const auto dw = std::min (0.85f * f, 0.45f * w);
        const auto dh = std::max (2.0f, 0.14f * f);
        g.setColour (style.dimColour);
        g.fillRoundedRectangle (x + w / 2.0f - dw / 2.0f, cy - dh / 2.0f, dw, dh, dh / 2.0f);
        return;
    }

    g.setColour (style.scaleColour);
    g.fillRect (x, cy - 0.5f, w, 1.0f);
    g.fillRect (x, cy - h / 4.0f, 1.0f, h / 2.0f);
    g.fillRect (x + w - 1.0f, cy - h / 4.0f, 1.0f, h / 2.0f);
    g.setColour (style.centreColour);
    g.fillRect (x + w / 2.0f - 0.75f, cy - 0.45f * h, 1.5f, 0.9f * h);

    const auto half = style.markerWidth / 2.0f;
    const auto m = std::max (x + half, std::min (x + (50.0f + row.cents) * w / 100.0f, x + w - half));
    g.setColour (row.inTune ? style.inTuneColour
                            : blend (style.inTuneColour, style.farColour, std::abs (row.cents) / style.fullScaleCents));
    g.fillRoundedRectangle (m - half, y, style.markerWidth, h, half);
}

void drawStrobeBands (juce::Graphics& g, const TunerReadout& readout, bool hasSignal, juce::Colour mark,
                      juce::Colour band, juce::Colour glow, juce::Rectangle<float> area, float period, float gap)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto b = (h - 2.0f * gap) / 3.0f;
    const auto bandRect = [&] (int i) {
        return juce::Rectangle<float> { x, y + h - static_cast<float> (i + 1) * b - static_cast<float> (i) * gap, w, b };
    };

    for (int i = 0; i < 3; ++i)
    {
        const auto r = bandRect (i);
        g.setColour (band);
        g.fillRect (r);
        if (! hasSignal)
            continue;

        const auto& strobe = readout.bands[static_cast<size_t> (i)];
        const auto s = static_cast<float> (1 << i);
        const auto u = std::clamp (1.0f - (std::abs (static_cast<float> (strobe.rate)) * s - 8.0f) / 6.0f, 0.0f, 1.0f);
        const auto l = std::clamp ((strobe.level - 0.05f) / 0.45f, 0.0f, 1.0f);
        if (const auto smear = (1.0f - u) * l * 0.5f; smear > 0.0f)
        {
            g.setColour (scaledAlpha (glow, smear));
            g.fillRect (r);
        }
        const auto d = l > 0.0f ? (0.7f * l + 0.3f) * 0.5f * u : 0.0f;
        if (d == 0.0f)
            continue;

        const auto spacing = period / s;
        const auto o = std::fmod (static_cast<float> (strobe.displayPhase) * period, spacing);
        const auto k = std::min (std::max (2.0f, d * spacing), spacing / 2.0f);
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (r.toNearestInt());
        g.setColour (mark);
        for (auto left = o + x - spacing; left < x + w; left += spacing)
            g.fillRect (left + (spacing / 2.0f - k) / 2.0f, r.getY(), k, b);
    }
}
} // namespace kestruneamp::tunerdraw
