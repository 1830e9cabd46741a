#include "PlainConsole.h"

#include "EditionArt.h"

namespace kestruneamp::face
{
Places plainPlaces (Places places)
{
    const auto unset = [] (juce::Rectangle<float> r) { return r.isEmpty(); };
    if (places.tones.width <= 0.0f)
    {
        places.tones = { 600.0f, 790.0f, 300.0f, 80.0f, 90.0f, 80.0f, 1.0f, true };
        places.toneKnobSize = 64.0f;
        places.toneLabelTop = 772.0f;
    }
    if (places.switches.width <= 0.0f)
    {
        places.switches = { 930.0f, 770.0f, 240.0f, 40.0f, 48.0f, 34.0f, 0.7f, false };
        places.switchLabelTop = 740.0f;
        places.switchWordLine = 826.0f;
        places.switchWordWidth = 60.0f;
    }
    if (! places.showFilterKeys)
    {
        places.showFilterKeys = true;
        places.keys = { juce::Point<float> (170.0f, 730.0f), juce::Point<float> (250.0f, 730.0f) };
        places.keyWidth = 70.0f;
        places.keyHeight = 30.0f;
    }
    if (! places.showPlates)
    {
        places.showPlates = true;
        for (size_t i = 0; i < 3; ++i)
        {
            const float x = 600.0f + 190.0f * static_cast<float> (i);
            places.sliders[i] = { x, 890.0f, 170.0f, 30.0f };
            places.sliderNames[i] = { x, 860.0f, 170.0f, 26.0f };
        }
    }
    if (unset (places.inFader))
    {
        places.inMeter = { 40.0f, 680.0f, 14.0f, 230.0f };
        places.inFader = { 62.0f, 680.0f, 40.0f, 230.0f };
        places.outFader = { 1570.0f, 760.0f, 40.0f, 150.0f };
        places.outMeter = { 1618.0f, 760.0f, 14.0f, 150.0f };
    }
    if (unset (places.tuner))
        places.tuner = { 1190.0f, 770.0f, 360.0f, 40.0f };
    if (unset (places.lamps[0]))
        for (size_t i = 0; i < 4; ++i)
            places.lamps[i] = { 1200.0f + 30.0f * static_cast<float> (i), 830.0f, 14.0f, 14.0f };
    if (places.emblemFace.empty())
    {
        places.emblemFace = { { 150.0f, 800.0f }, { 290.0f, 800.0f }, { 290.0f, 880.0f }, { 150.0f, 880.0f } };
        places.emblemMark = { 160.0f, 810.0f, 120.0f, 60.0f };
    }
    if (unset (places.version))
    {
        places.version = { 1340.0f, 830.0f, 80.0f, 22.0f };
        places.load = { 1190.0f, 900.0f, 110.0f, 22.0f };
        places.memory = { 1310.0f, 900.0f, 110.0f, 22.0f };
        places.preset = { 1190.0f, 864.0f, 300.0f, 22.0f };
    }
    if (unset (places.gateDoor))
    {
        places.gateDoor = { 1430.0f, 830.0f, 60.0f, 22.0f };
        places.limiterDoor = { 1490.0f, 830.0f, 70.0f, 22.0f };
    }
    return places;
}

DashboardPicture::DashboardPicture (const juce::String& editionFolder, const char* artVariable)
    : dashboard (loadArt (editionFolder, "dashboard.webp", artVariable)),
      driveArt (loadArt (editionFolder, "knob-drive.webp", artVariable)),
      toneArt (loadArt (editionFolder, "knob-tone.webp", artVariable)),
      faderCap (loadArt (editionFolder, "fader-cap.webp", artVariable)),
      markSvg (artText (editionFolder, "mark.svg", artVariable)),
      midiText (artText (editionFolder, "midi.txt", artVariable))
{
}

void DashboardPicture::paintPicture (juce::Graphics& g, float)
{
    g.fillAll (juce::Colour (0xFF15131Cu));
    if (dashboard.isValid())
        g.drawImage (dashboard, { 0.0f, 0.0f, faceWidth, faceHeight });
}

Look DashboardPicture::lookWith (Look look) const
{
    const auto art = [] (const juce::Image& image) { return image.isValid() ? &image : nullptr; };
    look.driveArt = art (driveArt);
    look.toneArt = art (toneArt);
    look.faderCap = art (faderCap);
    look.markSvg = markSvg.toRawUTF8();
    look.midiText = midiText;
    return look;
}

std::unique_ptr<Console> openPlainConsole (AmpProcessor& processor, const juce::String& editionFolder, const char* artVariable,
                                           const Places& places, const Look& look)
{
    auto picture = std::make_unique<DashboardPicture> (editionFolder, artVariable);
    const auto plainLook = picture->lookWith (look);
    return std::make_unique<Console> (processor, std::move (picture), plainPlaces (places), plainLook);
}
} // namespace kestruneamp::face
