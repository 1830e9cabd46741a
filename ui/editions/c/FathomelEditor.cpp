// Edition C's editor: its factory, its construction and the helpers the construction, the bindings
// and the hooks share (the tone readouts, the decibel text, the lever's caption spots).
#include "editions/c/FathomelEditor.h"

#include "BinaryData.h"
#include "channels/Channels.h"
#include "channels/LineupNode.h"
#include "chrome/AppFont.h"
#include "editions/c/Artwork.h"
#include "editions/c/scene/FathomelDrive.h"
#include "face/EditionArt.h"
#include "face/EditionFaces.h"
#include "face/FactoryMissingEditor.h"
#include "face/Lettering.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"
#include "processor/SettingsStore.h"

#include <cmath>

namespace kestruneamp::fathomel
{
namespace
{
const juce::Image* artOrNull (const juce::Image& image)
{
    return image.isValid() ? &image : nullptr;
}

// Where the console's own controls sit on edition C's face.
face::Places editionPlaces()
{
    auto p = facePlaces();
    p.keySize = 34.0f;
    p.sliderCapAngle = juce::MathConstants<float>::halfPi;
    p.sliderCapLength = 0.0f;
    p.faderCapLength = 16.0f;
    p.faderCapSquash = 0.5f;
    p.inMeter = { 109.0f, 783.5f, 10.0f, 80.0f };
    p.inFader = { 50.0f, 779.5f, 40.0f, 88.0f };
    p.outMeter = { 1553.0f, 783.5f, 10.0f, 80.0f };
    p.outFader = { 1582.0f, 779.5f, 40.0f, 88.0f };
    p.meterDots = { 0, 0.0f };
    p.lampDot = 8.0f;
    p.tuner = { 50.0f, 701.5f, 434.0f, 32.0f };
    p.lamps = { juce::Rectangle<float> { 107.0f, 763.5f, 14.0f, 14.0f }, { 1551.0f, 763.5f, 14.0f, 14.0f }, { 52.0f, 900.0f, 14.0f, 14.0f }, { 1540.0f, 900.0f, 14.0f, 14.0f } };
    p.emblemFace = { { 790.0f, 645.0f }, { 882.0f, 645.0f }, { 897.0f, 662.0f }, { 897.0f, 735.0f }, { 880.0f, 752.0f }, { 792.0f, 752.0f }, { 775.0f, 735.0f }, { 775.0f, 662.0f } };
    p.emblemMark = emblemPlace;
    p.version = { 670.0f, 670.0f, 76.0f, 28.0f };
    // The readings as wide as "MEM 999 MB" and "CPU 100%" set in the face's typeface, a clear gap
    // between them, so that neither is squeezed and the two never read as one.
    p.memory = { 926.0f, 670.0f, 162.0f, 28.0f };
    p.load = { 1109.0f, 670.0f, 140.0f, 28.0f };
    p.preset = { 552.0f, 670.0f, 116.0f, 28.0f };
    // The gate and limiter words right of their lamps, clear of them.
    p.gateDoor = { 64.0f, 895.0f, 84.0f, 24.0f };
    p.limiterDoor = { 1552.0f, 895.0f, 84.0f, 24.0f };
    p.doorsFit = true;
    p.limiterDoorText = "LIMIT";
    p.readingPx = brandHeight;
    p.readingsFit = true;
    p.tunerStrip = true;
    return p;
}

// The emblem drawing of the about panel: the art folder's "mark.svg", else the built-in logo.
const juce::String& markText()
{
    static const juce::String text = [] {
        auto mark = face::artText (artFolder, "mark.svg", artVariable);
        if (mark.isEmpty())
            mark = juce::String::fromUTF8 (BinaryData::vashtrellogo_svg, BinaryData::vashtrellogo_svgSize);
        return mark;
    }();
    return text;
}

face::Look editionLook()
{
    const auto& art = artwork();
    auto look = faceLook();
    look.driveArt = artOrNull (art.knobDrive);
    look.drivePointer = { 0.3f, 0.66f, 0.06f };
    look.toneArt = artOrNull (art.knobTone);
    look.tonePointer = { 0.3f, 0.64f, 0.07f };
    look.sliderCap = artOrNull (art.faderCap);
    look.faderCap = artOrNull (art.faderCap);
    look.lampArt = {};
    look.markSvg = markText().toRawUTF8();
    look.midiText = face::artText (artFolder, "midi.txt", artVariable);
    look.handLight = juce::Colour (accentGlow);
    look.ink = faceInk();
    look.emblemTint = juce::Colour (0xFF9A7AFFu);
    return look;
}

juce::StringArray leverWords()
{
    juce::StringArray words;
    for (const auto* name : leverNames)
        words.add (name);
    return words;
}

// The workspace change that brackets the construction, closed also when it ends in an exception.
struct ScopedChange
{
    explicit ScopedChange (Workspace& w) : workspace (w) { workspace.beginChange(); }
    ~ScopedChange() { workspace.endChange(); }
    Workspace& workspace;
};
} // namespace

juce::AudioProcessorEditor* openEditor (AmpProcessor& processor)
{
    if (! face::hasArt (artFolder, "dashboard.webp", artVariable))
    {
        auto* missing = new ui::FactoryMissingEditor (processor);
        missing->setSize (720, 420);
        return missing;
    }
    return new FathomelEditor (processor);
}

FathomelEditor::FathomelEditor (AmpProcessor& p)
    : face::Console (p, std::make_unique<Cabin>(), editionPlaces(), editionLook()),
      cabin (static_cast<Cabin&> (*picture)),
      windscreen (std::make_unique<tallowby::Windscreen> (newFathomelDrive())),
      blendFader (artOrNull (artwork().faderCap)),
      octaveFader (artOrNull (artwork().faderCap)),
      chorusFader (artOrNull (artwork().faderCap)),
      reverbFader (artOrNull (artwork().faderCap)),
      compFader (artOrNull (artwork().faderCap)),
      grColumn ([&p] { return p.renderChain().published().meters.compGainDb.load (std::memory_order_relaxed); }),
      middleKnob (artOrNull (artwork().knobTone), 0.3f, 0.64f, 0.07f),
      channelLever (faceInk(), leverWords(), { leverHeights.begin(), leverHeights.end() }, leverCaptionSpots(), leverLineX,
                    leverArea.getPosition()),
      cabinetScreen (faceInk(), artOrNull (artwork().faderCap)),
      parkAttachment (
          p.bypass(), [this] (float v) { parkChanged (v); }, nullptr)
{
    lowCutSwitch.leftWord = "4 STR";
    lowCutSwitch.rightWord = "5 STR";
    lowCutSwitch.reversed = true;
    highCutSwitch.leftWord = "FING";
    highCutSwitch.rightWord = "SLAP";
    for (auto* s : { &lowCutSwitch, &highCutSwitch })
    {
        s->ink = faceInk();
        s->positions = 2;
        s->position = 0;
    }

    const ScopedChange change (processor.workspace());
    ownAttachmentsFrom = attachments.size();
    buildFace();
    bindControls();
    startScene();
}

void FathomelEditor::buildFace()
{
    // The push buttons' painter.
    std::array<face::PushButton*, 6> buttons { undoKey.get(), redoKey.get() };
    for (size_t i = 0; i < registerKeys.size(); ++i)
        buttons[i + 2] = registerKeys[i].get();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (auto* button = buttons[i])
            button->painter = [this, i, button] (juce::Graphics& g, juce::Rectangle<float> area, bool, float) {
                paintButton (static_cast<int> (i), g, area, button->pressed);
            };

    // The rings: the drive knob's, then one per device knob (moved onto the knobs when placed).
    addKnobRing (driveKnob, { 465.0f, 849.8f }, 112.0f, 3.0f);
    for (auto& knob : toneKnobs)
        addKnobRing (*knob, { 694.0f, 845.8f }, 80.0f, 2.5f);

    face.addAndMakeVisible (middleKnob);
    nameTag.toFront (false);
    middleKnob.setBounds (751, 813, 66, 66);
    middleKnob.setEnabled (false);
    middleKnob.setInterceptsMouseClicks (false, false);
    middleKnob.setAlpha (0.4f);
    middleKnobRing = std::make_unique<face::KnobRing> (middleKnob, juce::Colour (ringInk), juce::Point<float> (784.0f, 845.8f), 36.5f, 2.5f);
    face.addAndMakeVisible (*middleKnobRing);
    nameTag.toFront (false);
    middleKnobRing->setAlpha (0.4f);

    showMarkings (markings);

    for (auto* fader : { &blendFader, &octaveFader, &chorusFader, &reverbFader, &compFader })
    {
        fader->capSize = 16.0f;
        fader->capAspect = 0.5f;
        fader->glowColour = juce::Colour (accentGlow);
        fader->ticks = fader == &blendFader ? 4 : 6;
        fader->highlightedTick = -1;
        face.addAndMakeVisible (*fader);
        nameTag.toFront (false);
    }
    const auto column = [] (juce::Rectangle<float> slot) { return face::roundedBounds (slot.withSizeKeepingCentre (40.0f, slot.getHeight())); };
    blendFader.setBounds (column (blendSlot));
    octaveFader.setBounds (971, 811, 44, 78);
    chorusFader.setBounds (1046, 811, 44, 78);
    reverbFader.setBounds (1121, 811, 44, 78);
    compFader.setBounds (column (compSlot));

    face.addAndMakeVisible (grColumn);
    nameTag.toFront (false);
    const auto squeeze = squeezeSlot.translated (2.0f, 4.0f);
    grColumn.setBounds (face::roundedBounds (
        squeeze.withSize (std::max (0.0f, squeeze.getWidth() - 4.0f), std::max (0.0f, squeeze.getHeight() - 8.0f))));

    compFader.setComponentID ("comp");
    grColumn.setComponentID ("squeeze");
    blendFader.setComponentID ("blend");
    octaveFader.setComponentID ("octave");
    chorusFader.setComponentID ("chorus");
    reverbFader.setComponentID ("reverb");

    addReadout (true, { 405.0f, 903.5f }, { 120.0f, 26.0f });
    blendReadout = addReadout (true, { blendSlot.getCentreX() - 42.0f, 888.0f }, { 84.0f, 26.0f });
    addReadout (true, { 40.0f, 868.0f }, { 104.0f, 26.0f });
    addReadout (true, { 1528.0f, 868.0f }, { 104.0f, 26.0f });
    addReadout (true, { 948.0f, 888.0f }, { 90.0f, 26.0f });
    addReadout (true, { 1023.0f, 888.0f }, { 90.0f, 26.0f });
    addReadout (true, { 1098.0f, 888.0f }, { 90.0f, 26.0f });
}

void FathomelEditor::addKnobRing (face::ArtKnob& knob, juce::Point<float> centre, float diameter, float width)
{
    rings.push_back (std::make_unique<face::KnobRing> (knob, juce::Colour (ringInk), centre, diameter * 0.5f - 3.5f, width));
    face.addAndMakeVisible (*rings.back());
    nameTag.toFront (false);
}

cindral::Readout* FathomelEditor::addReadout (bool small, juce::Point<float> topLeft, juce::Point<float> size)
{
    auto readout = std::make_unique<cindral::Readout>();
    readout->ink = faceInk();
    readout->height = small ? smallReadoutHeight : letterHeight;
    readout->colour = juce::Colour (small ? smallReadoutInk : highlightInk);
    face.addAndMakeVisible (*readout);
    nameTag.toFront (false);
    readout->setBounds (face::roundedBounds ({ topLeft.x, topLeft.y, size.x, size.y }));
    readouts.push_back (std::move (readout));
    return readouts.back().get();
}

void FathomelEditor::placeSwitch (cindral::SlideSwitch& slideSwitch, juce::Rectangle<float> slot)
{
    // Each end word's column is wide enough for the word unsqueezed ("4 STR", the widest, takes 63
    // units) with a letter's room to spare between it and the housing; the switch spans both
    // columns, the 3 units between each and the slot and 3 more outside.
    constexpr float wordColumn = 74.0f;
    constexpr float side = wordColumn + 6.0f;
    slideSwitch.labelWidth = wordColumn;
    slideSwitch.track = { side, 3.0f, slot.getWidth(), slot.getHeight() };
    const auto& dashboard = artwork().dashboard;
    if (dashboard.isValid())
    {
        const float k = static_cast<float> (dashboard.getWidth()) / face::faceWidth;
        const auto pixels = (slot * k).toNearestInt().getIntersection (dashboard.getBounds());
        slideSwitch.art = pixels.isEmpty() ? juce::Image() : dashboard.getClippedImage (pixels).createCopy();
    }
    slideSwitch.glowColour = juce::Colour (accentGlow);
    slideSwitch.height = letterHeight;
    face.addAndMakeVisible (slideSwitch);
    nameTag.toFront (false);
    slideSwitch.setBounds (face::roundedBounds ({ slot.getX() - side, slot.getY() - 3.0f, slot.getWidth() + 2.0f * side, slot.getHeight() + 6.0f }));
}

void FathomelEditor::startScene()
{
    // The lever, the switches and the cabinet chooser were bound in bindControls; the glass now.
    face.addAndMakeVisible (*windscreen, 0);
    windscreen->setBounds (face::roundedBounds (glassArea));
    windscreen->addMouseListener (&glassClicks, false);
    glassClicks.function = [this] { windowMenu(); };

    cabin.sceneShows = [this] { return windscreen->isVisible() && windscreen->sceneShowing(); };
    cabin.blendFixed = [this] {
        const auto& lineup = *channels.lineup;
        const int c = channels::currentChannel (processor, lineup);
        return c >= 0 && static_cast<size_t> (c) < lineup.channels.size() && lineup.channels[static_cast<size_t> (c)].blendOnSelect;
    };

    parkAttachment.sendInitialUpdate();
    refreshChannel();

    windscreen->label = processor.hostDescription();
    windscreen->setHostContext (&glContext);
    windscreen->setOpaque (false);

    windscreen->ear = [this] { return hearInput(); };
    auto* lit = processor.preferenceCells().viewLitByGuitar;
    windscreen->listening = [lit] { return lit != nullptr && lit->load (std::memory_order_relaxed); };
    windscreen->tempo = [this] { return static_cast<double> (processor.renderChain().hostTempo()); };

    glContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    glContext.setRenderer (this);
    glContext.setComponentPaintingEnabled (true);
    glContext.setContinuousRepainting (false);
    glContext.attachTo (*this);

    auto& store = wendmark::appkit::SettingsStore::forProduct (processor.getProduct());
    windscreen->setTargetFps (tallowby::frameRateOf (store.get (landscapeFpsKey, 60)));
    const auto landscape = store.get (landscapeKey, landscapeKeys[0]);
    int mode = 0;
    if (landscape.isString())
        for (int i = 0; i < static_cast<int> (landscapeKeys.size()); ++i)
            if (landscape.toString() == landscapeKeys[static_cast<size_t> (i)])
                mode = i;
    windscreen->chooseMode (mode);

    placeWindscreen();
}

void FathomelEditor::refreshToneReadouts()
{
    const auto sections = channels.knobControls (channels::currentChannel (processor, *channels.lineup));
    for (size_t k = 0; k < toneSlots.size(); ++k)
    {
        auto* readout = toneReadouts[k];
        if (readout == nullptr)
            continue;
        juce::String text;
        const auto& slot = toneSlots[k];
        if (slot.parameter.isNotEmpty())
        {
            if (readout->getAlpha() < 1.0f)
                readout->setAlpha (1.0f);
            const float v = parameterValue (slot.parameter);
            float db = v;
            if (slot.control >= 0 && static_cast<size_t> (slot.control) < sections.size())
            {
                const auto& section = sections[static_cast<size_t> (slot.control)];
                db = 0.0f;
                if (! section.sections.empty())
                {
                    const auto o = static_cast<float> (section.offsetFromReference (v));
                    const auto& range = section.sections.front().range_db;
                    db = o < 0.0f ? -o * static_cast<float> (range[0]) : o * static_cast<float> (range[1]);
                }
            }
            text = decibelText (db);
        }
        else
        {
            text = decibelText (0.0f);
            if (std::abs (readout->getAlpha() - 0.35f) > 0.01f) // the alpha is kept in 255ths
                readout->setAlpha (0.35f);
        }
        if (readout->text != text)
        {
            readout->text = text;
            readout->repaint();
        }
    }
}

juce::String FathomelEditor::decibelText (float db)
{
    return (db > 0.04f ? "+" : "") + juce::String (db, 1) + " dB";
}

std::vector<juce::Point<float>> FathomelEditor::leverCaptionSpots()
{
    const auto font = face::kernedFont (letterHeight, 0.04f);
    std::vector<juce::Point<float>> spots;
    for (size_t i = 0; i < leverNames.size(); ++i)
    {
        const float w = wendmark::appkit::textWidth (font, leverNames[i]);
        spots.emplace_back (247.0f + std::min (w + 2.0f, 39.0f) * 0.5f, leverHeights[i]);
    }
    return spots;
}

float FathomelEditor::parameterValue (const juce::String& id) const
{
    const auto* parameter = processor.parameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}
} // namespace kestruneamp::fathomel
