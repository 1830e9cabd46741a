#include "editions/b/Cabin.h"

#include "editions/b/Glyphs.h"
#include "editions/b/QuorFace.h"
#include "face/Emblem.h"
#include "face/FaceDrawing.h"
#include "face/Lettering.h"
#include "kit/EvenRounding.h"

namespace kestruneamp::quor
{
const std::vector<PanelLabel>& panelLabels()
{
    using namespace glyphs;
    static const std::vector<PanelLabel> labels {
        { Drive, { 450.0f, 776.0f }, 1.35f, "DRIVE" },
        { Presence, { 566.0f, 783.0f }, 1.2f, "PRESENCE" },
        { Blend, { 646.0f, 783.0f }, 1.2f, "BLEND" },
        { Bass, { 742.0f, 771.0f }, 1.3f, "BASS" },
        { Middle, { 830.0f, 771.0f }, 1.3f, "MIDDLE" },
        { Treble, { 918.0f, 771.0f }, 1.3f, "TREBLE" },
        { Octave, { 1024.0f, 785.0f }, 1.1f, "OCTAVE" },
        { Chorus, { 1086.0f, 785.0f }, 1.1f, "CHORUS" },
        { Reverb, { 1148.0f, 785.0f }, 1.2f, "REVERB" },
        { Output, { 1584.0f, 770.0f }, 1.25f, "OUTPUT" },
        { Compressor, { 330.0f, 785.0f }, 1.2f, "COMPRESSOR" },
        { Input, { 92.0f, 772.0f }, 1.1f, "INPUT" },
        { Slow, { 268.0f, leverStops[1] }, 1.0f, "SLOW" },
        { Fast, { 268.0f, leverStops[2] }, 1.0f, "FAST" },
    };
    return labels;
}

Cabin::Cabin (const juce::Image& dashboardPicture) : dashboard (dashboardPicture)
{
}

juce::Colour Cabin::inkColour() const
{
    return inkCool.interpolatedWith (inkWarm, juce::jlimit (0.0f, 1.0f, glow));
}

int Cabin::paintStamp() const
{
    return 2 * roundHalfEven (static_cast<double> (glow * 64.0f)) + (isGlassLive() ? 1 : 0);
}

void Cabin::paintPicture (juce::Graphics& g, float scale)
{
    // The GL world draws the dashboard itself while it is live in the glass; snapshots never
    // paint live, so they always carry it.
    if (! (paintingLive && isGlassLive()) && dashboard.isValid())
        g.drawImageTransformed (dashboard, juce::AffineTransform::scale (static_cast<float> (designWidth) / static_cast<float> (dashboard.getWidth()),
                                                                         static_cast<float> (designHeight) / static_cast<float> (dashboard.getHeight())));

    const face::EmblemStyle emblem { juce::Colour (0xFF8A8698u), juce::Colour (0xFF4B4858u), 0.8f, 0.28f, juce::Colour (0xFFD8D2EEu) };
    face::drawEmblem (g, emblem, emblemArea.getPosition(), { emblemArea.getWidth(), emblemArea.getHeight() }, scale);

    glyphs::drawPlate (g, false, juce::Colour(), gatePlateArea);
    glyphs::drawPlate (g, false, juce::Colour(), limiterPlateArea);

    glyphs::drawLitPanel (
        g, [this] (juce::Graphics& target, juce::Colour colour, bool shadowPass) { paintPanelInk (target, colour, shadowPass); },
        panelArea, glow);
}

void Cabin::paintPanelInk (juce::Graphics& g, juce::Colour colour, bool shadowPass) const
{
    if (! shadowPass)
        for (const auto& label : panelLabels())
            glyphs::drawGlyph (g, label.kind, colour, label.at, label.size);

    glyphs::drawText (g, "P", colour, 0, true, 268.0f, 826.5f, 22.0f);
    // The plates' words centred on the part right of their lamps (from 27 in to 3 before the
    // right edge), clear of the lit lamp.
    glyphs::drawText (g, "GATE", colour, 0, false, gatePlateArea.getCentreX() + 12.0f, 912.0f, 15.0f);
    glyphs::drawText (g, "LIMITER", colour, 0, false, limiterPlateArea.getCentreX() + 12.0f, 912.0f, 15.0f);

    glyphs::drawText (g, "5STR", colour, 2, false, 1320.0f, 862.5f, 15.0f);
    glyphs::drawText (g, "4STR", colour, 1, false, 1388.0f, 862.5f, 15.0f);
    glyphs::drawText (g, "FING", colour, 2, false, 1320.0f, 904.0f, 15.0f);
    glyphs::drawText (g, "SLAP", colour, 1, false, 1388.0f, 904.0f, 15.0f);

    // The brand plate, drawn once in the brand colour: its ink has no highlight or shadow.
    const face::Ink brand { juce::Colour (0xFFC9B8F5u), juce::Colour (0xFFECE9F6u), juce::Colour (0xFFFF8A3Du), juce::Colour(), 0.0f, juce::Colour(), 0.0f };
    const auto brandColour = face::scaledAlpha (colour, 0.85f);
    for (const auto& [text, place] : { std::pair { "POWERED BY", brandLeftArea }, std::pair { "VASHTREL", brandRightArea } })
    {
        const auto box = place.expanded (60.0f, 0.0f);
        face::drawEngraved (brand, g, text, brandColour, box.getPosition(), { box.getWidth(), box.getHeight() }, 21.2265625f, 0.08f);
    }
}
} // namespace kestruneamp::quor
