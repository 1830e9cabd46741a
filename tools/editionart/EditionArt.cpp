#include "EditionArt.h"

#include "Dashboards.h"
#include "FindMeshes.h"
#include "Hardware.h"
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
// What sets one edition's hardware apart: its knobs' metal, its caps and its emblem.
struct Hardware
{
    KnobFinish knobs;
    juce::Colour cap, index;
    int motif;
    juce::Colour emblem;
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

juce::MemoryBlock jpeg (const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat format;
    format.setQuality (0.85f);
    format.writeImageToStream (picture, out);
    return out.getMemoryBlock();
}

// What every edition carries: the dashboard, the knobs, the cap, the emblem and the MIDI sheet.
EditionArt commonArt (const juce::String& folder, const juce::Image& dashboardPicture, const Hardware& hardware,
                      const channels::Lineup& lineup)
{
    return { folder,
             { { "dashboard.webp", losslessWebp (dashboardPicture) },
               { "knob-drive.webp", losslessWebp (knob (256, hardware.knobs)) },
               { "knob-tone.webp", losslessWebp (knob (160, hardware.knobs)) },
               { "fader-cap.webp", losslessWebp (faderCap (hardware.cap, hardware.index)) },
               { "mark.svg", bytesOf (markSvg (hardware.motif, hardware.emblem)) },
               { "midi.txt", bytesOf (midiSheet (lineup)) } } };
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
    config.method = 0;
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
    // Edition D, the walker's observatory: graphite knobs with a violet cast.
    const Hardware cindralHardware { { juce::Colour (0xFF5A5466u), juce::Colour (0xFF8A8496u), juce::Colour (0xFFE8E2F6u) },
                                     juce::Colour (0xFF6E667Cu),
                                     juce::Colour (0xFFE8E2F6u),
                                     2,
                                     juce::Colour (0xFF9A7AFFu) };
    auto cindral = commonArt ("CindralBass", cindralDashboard(), cindralHardware, cindral::lineup());
    cindral.files.push_back ({ "still.jpg", jpeg (cindralStill()) });

    // Edition C, the sea hull: blued steel.
    const Hardware marluneHardware { { juce::Colour (0xFF566678u), juce::Colour (0xFF8C9CAEu), juce::Colour (0xFFE2EEF8u) },
                                     juce::Colour (0xFF6A7C8Eu),
                                     juce::Colour (0xFFE2EEF8u),
                                     1,
                                     juce::Colour (0xFF9A7AFFu) };
    auto marlune = commonArt ("MarluneBass", marluneDashboard(), marluneHardware, fathomel::lineup());
    marlune.files.push_back ({ "sea.webp", losslessWebp (sea()) });
    marlune.files.push_back ({ "atlas.webp", losslessWebp (visitorAtlas()) });
    marlune.files.push_back ({ "sprites.txt", bytesOf (visitorSprites()) });

    // Edition B, the rover's cabin: bright aluminium; a dashboard by day and one by night.
    const Hardware quorHardware { { juce::Colour (0xFF8E9296u), juce::Colour (0xFFC4C8CCu), juce::Colour (0xFFFFFFFFu) },
                                  juce::Colour (0xFF9CA0A4u),
                                  juce::Colour (0xFF202224u),
                                  0,
                                  juce::Colour (0xFFD6DAD2u) };
    auto quorvale = commonArt ("QuorvaleBass", quorvaleDashboard (false), quorHardware, quor::lineup());
    quorvale.files.push_back ({ "dashboard_dark.webp", losslessWebp (quorvaleDashboard (true)) });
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
