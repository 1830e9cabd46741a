#include "EditionArt.h"

#include "Dashboards.h"
#include "FindMeshes.h"
#include "MidiSheet.h"
#include "SeaVisitor.h"
#include "face/EditionFaces.h"
#include "kit/WebpEncoderInput.h"
#include "processor/Lineup.h"

#include <webp/encode.h>

#include <cmath>
#include <cstring>

namespace kestruneamp::editionart
{
namespace
{
// The three editions' colours: panel top and bottom, outlines, window rim, emblem tint.
struct Palette
{
    juce::uint32 panelTop, panelBottom, outline, bezel, emblem;
};

juce::Image blank (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    return { utf8, std::strlen (utf8) };
}

// A knob's face: an opaque disc filling the square but for one pixel, with a lit rim and 48 grip
// notches; the corners stay transparent. The console draws the pointer itself.
juce::Image knob (int side, juce::Colour body)
{
    auto picture = blank (side, side);
    juce::Graphics g (picture);
    const auto disc = juce::Rectangle<float> (static_cast<float> (side), static_cast<float> (side)).reduced (1.0f);
    const auto centre = disc.getCentre();
    const auto radius = disc.getWidth() * 0.5f;
    g.setGradientFill (juce::ColourGradient (body.brighter (0.5f), centre.x - radius * 0.4f, centre.y - radius * 0.5f,
                                             body.darker (0.6f), centre.x + radius, centre.y + radius, true));
    g.fillEllipse (disc);
    g.setColour (body.darker (0.8f));
    for (int i = 0; i < 48; ++i)
    {
        const auto angle = juce::MathConstants<float>::twoPi * static_cast<float> (i) / 48.0f;
        const juce::Point<float> direction { std::cos (angle), std::sin (angle) };
        g.drawLine (juce::Line<float> (centre + direction * (radius * 0.88f), centre + direction * (radius * 0.98f)),
                    std::max (1.0f, radius * 0.025f));
    }
    g.setColour (body.brighter (0.8f));
    g.drawEllipse (disc.reduced (radius * 0.14f), std::max (1.0f, radius * 0.02f));
    return picture;
}

// The faders' and plates' cap: an opaque rounded bar with a centre line, on a transparent margin.
juce::Image faderCap (juce::Colour body, juce::Colour line)
{
    auto picture = blank (64, 32);
    juce::Graphics g (picture);
    const juce::Rectangle<float> bar { 2.0f, 2.0f, 60.0f, 28.0f };
    g.setGradientFill (juce::ColourGradient::vertical (body.brighter (0.4f), bar.getY(), body.darker (0.4f), bar.getBottom()));
    g.fillRoundedRectangle (bar, 5.0f);
    g.setColour (line);
    g.fillRect (juce::Rectangle<float> (30.0f, 4.0f, 4.0f, 24.0f));
    return picture;
}

// Edition C's sea tint, which the scene's caustics move over the dashboard: opaque, half the
// face's size, deep blue below turning to green-blue above, with slow bands.
juce::Image sea()
{
    auto picture = blank (836, 471);
    juce::Graphics g (picture);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF2E8C8Au), 0.0f, juce::Colour (0xFF0B1E3Au), 471.0f));
    g.fillAll();
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    for (int band = 0; band < 6; ++band)
    {
        juce::Path wave;
        const auto y0 = 40.0f + 75.0f * static_cast<float> (band);
        wave.startNewSubPath (0.0f, y0);
        for (int x = 0; x <= 836; x += 8)
            wave.lineTo (static_cast<float> (x), y0 + 14.0f * std::sin (static_cast<float> (x) * 0.012f + static_cast<float> (band)));
        g.strokePath (wave, juce::PathStrokeType (10.0f));
    }
    return picture;
}

// Edition D's still for its glass (1672 × 525): a dusk sky over a forest floor with mushroom
// caps on the horizon.
juce::Image still()
{
    auto picture = juce::Image (juce::Image::RGB, 1672, 525, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF241A3Cu), 0.0f, juce::Colour (0xFFB77A9Au), 380.0f));
    g.fillAll();
    g.setColour (juce::Colour (0xFF1B1620u));
    g.fillRect (0, 380, 1672, 145);
    for (int i = 0; i < 9; ++i)
    {
        const auto x = 90.0f + 190.0f * static_cast<float> (i);
        const auto size = 40.0f + 18.0f * static_cast<float> ((i * 5) % 7);
        g.fillRect (juce::Rectangle<float> (x - size * 0.08f, 380.0f - size * 0.9f, size * 0.16f, size * 0.9f));
        g.fillEllipse (juce::Rectangle<float> (x - size * 0.6f, 380.0f - size * 1.25f, size * 1.2f, size * 0.7f));
    }
    return picture;
}

juce::MemoryBlock jpeg (const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat format;
    format.setQuality (0.85f);
    format.writeImageToStream (picture, out);
    return out.getMemoryBlock();
}

// The emblem drawing: a ring around a V, in the edition's emblem colour.
juce::String markSvg (juce::Colour tint)
{
    const auto colour = "#" + tint.toDisplayString (false);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" width=\"100\" height=\"100\">\n"
           "  <circle cx=\"50\" cy=\"50\" r=\"45\" fill=\"none\" stroke=\""
           + colour + "\" stroke-width=\"6\"/>\n"
                      "  <path d=\"M27 30 L50 74 L73 30\" fill=\"none\" stroke=\""
           + colour + "\" stroke-width=\"9\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n"
                      "</svg>\n";
}

// What every edition carries: the dashboard, the knobs, the cap, the emblem and the MIDI sheet.
EditionArt commonArt (const juce::String& folder, const juce::Image& dashboardPicture, const Palette& palette,
                      const channels::Lineup& lineup)
{
    const auto body = juce::Colour (palette.panelTop).brighter (0.3f);
    return { folder,
             { { "dashboard.webp", losslessWebp (dashboardPicture) },
               { "knob-drive.webp", losslessWebp (knob (256, body)) },
               { "knob-tone.webp", losslessWebp (knob (160, body)) },
               { "fader-cap.webp", losslessWebp (faderCap (body, juce::Colour (palette.outline))) },
               { "mark.svg", bytesOf (markSvg (juce::Colour (palette.emblem))) },
               { "midi.txt", bytesOf (midiSheet (lineup)) } } };
}

DashboardStyle styleOf (const Palette& palette, juce::Rectangle<float> sceneWindow)
{
    return { juce::Colour (palette.panelTop), juce::Colour (palette.panelBottom), juce::Colour (palette.outline),
             juce::Colour (palette.bezel), sceneWindow, false };
}
} // namespace

juce::MemoryBlock losslessWebp (const juce::Image& picture)
{
    const auto input = face::makeWebpEncoderInput (picture);
    WebPConfig config;
    WebPPicture encoded;
    if (! WebPConfigInit (&config) || ! WebPPictureInit (&encoded))
        return {};
    config.lossless = 1;
    config.method = 1;
    config.quality = 50.0f;
    encoded.use_argb = 1;
    encoded.width = input.width;
    encoded.height = input.height;
    const auto imported = input.withAlpha ? WebPPictureImportBGRA (&encoded, input.bytes.data(), input.stride())
                                          : WebPPictureImportBGR (&encoded, input.bytes.data(), input.stride());
    juce::MemoryBlock bytes;
    if (imported)
    {
        WebPMemoryWriter writer;
        WebPMemoryWriterInit (&writer);
        encoded.writer = WebPMemoryWrite;
        encoded.custom_ptr = &writer;
        if (WebPEncode (&config, &encoded))
            bytes.append (writer.mem, writer.size);
        WebPMemoryWriterClear (&writer);
    }
    WebPPictureFree (&encoded);
    return bytes;
}

std::vector<EditionArt> editionArt()
{
    // Edition D: the walker's glass is the face's upper band.
    const Palette cindralPalette { 0xFF2A2233u, 0xFF141019u, 0xFFFF8A3Du, 0xFF0A080Du, 0xFF9A7AFFu };
    auto cindral = commonArt ("CindralBass", cindralDashboard (cindral::facePlaces(), styleOf (cindralPalette, { 0.0f, 0.0f, 1672.0f, 525.0f })),
                              cindralPalette, cindral::lineup());
    cindral.files.push_back ({ "still.jpg", jpeg (still()) });

    // Edition C: the sea shows above the lower panel, which starts with the emblem at 661.5.
    const Palette marlunePalette { 0xFF1E2A36u, 0xFF0E151Cu, 0xFFFF8A3Du, 0xFF06090Cu, 0xFF9A7AFFu };
    auto marlune = commonArt ("MarluneBass", dashboard (fathomel::facePlaces(), styleOf (marlunePalette, { 0.0f, 0.0f, 1672.0f, 640.0f })),
                              marlunePalette, fathomel::lineup());
    marlune.files.push_back ({ "sea.webp", losslessWebp (sea()) });
    marlune.files.push_back ({ "atlas.webp", losslessWebp (visitorAtlas()) });
    marlune.files.push_back ({ "sprites.txt", bytesOf (visitorSprites()) });

    // Edition B: the moon shows above its dial (pivot 119.2, 564.9) and the lit panel from 690; a
    // light and a dark dashboard.
    const Palette quorPalette { 0xFF4A4D50u, 0xFF2C2E30u, 0xFFFF8A3Du, 0xFF151617u, 0xFFD6DAD2u };
    const Palette quorDarkPalette { 0xFF222426u, 0xFF111213u, 0xFFFF8A3Du, 0xFF070808u, 0xFFD6DAD2u };
    const juce::Rectangle<float> quorWindow { 0.0f, 0.0f, 1672.0f, 520.0f };
    auto quorStyle = styleOf (quorPalette, quorWindow);
    quorStyle.dial = true;
    auto quorDarkStyle = styleOf (quorDarkPalette, quorWindow);
    quorDarkStyle.dial = true;
    auto quorvale = commonArt ("QuorvaleBass", dashboard (quor::facePlaces(), quorStyle), quorPalette, quor::lineup());
    quorvale.files.push_back ({ "dashboard_dark.webp", losslessWebp (dashboard (quor::facePlaces(), quorDarkStyle)) });
    // Its finds: a rover, and a tube base whose description sizes the world's skylight pit.
    quorvale.files.push_back ({ "finds/rover3d/rover.mesh", meshFile (roverMesh()) });
    quorvale.files.push_back ({ "finds/tubebase3d/pit.mesh", meshFile (pitMesh()) });
    quorvale.files.push_back ({ "finds/tubebase3d/pit.txt", bytesOf ("A tube base around a skylight pit.\npit: 14\n") });

    return { std::move (cindral), std::move (marlune), std::move (quorvale) };
}

bool writeEditionArt (const juce::File& facesFolder)
{
    for (const auto& edition : editionArt())
        for (const auto& file : edition.files)
        {
            const auto target = facesFolder.getChildFile (edition.folder).getChildFile (file.name);
            if (file.bytes.isEmpty() || ! target.getParentDirectory().createDirectory() || ! target.replaceWithData (file.bytes.getData(), file.bytes.getSize()))
                return false;
        }
    return true;
}
} // namespace kestruneamp::editionart
