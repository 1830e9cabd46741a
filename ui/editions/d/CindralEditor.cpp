// Edition D's editor: its face records, its members and the construction that places, binds and
// starts them inside one workspace change.
#include "CindralEditor.h"

#include "Art.h"
#include "Cabin.h"
#include "CindralFace.h"
#include "editions/d/walker/WalkerDrive.h"

#include "BinaryData.h"
#include "channels/Channels.h"
#include "channels/Engine.h"
#include "channels/LineupNode.h"
#include "chrome/AppFont.h"
#include "face/EditionArt.h"
#include "face/EditionFaces.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"
#include "tables/Choices.h"

#include <climits>
#include <cmath>

namespace kestruneamp::cindral
{
std::function<void()> CindralEditor::afterChangeOpened;

namespace
{
// The console's places on edition D's face: the shared constants and what the edition adds.
face::Places editionPlaces()
{
    auto p = facePlaces();
    p.keys = {};
    p.keySize = 34.0f;
    p.showFilterKeys = false;
    p.showPlates = false;
    p.inMeter = { 92.5f, 712.5f, 18.5f, 122.5f };
    p.inFader = { 30.25f, 712.5f, 40.0f, 121.5f };
    p.outMeter = { 1549.0f, 712.5f, 18.0f, 122.5f };
    p.outFader = { 1591.25f, 713.5f, 40.0f, 121.5f };
    p.meterDots = {};
    p.tuner = { 54.0f, 589.5f, 447.0f, 51.0f };
    p.lamps = { juce::Rectangle<float> { 94.75f, 691.5f, 14.0f, 14.0f }, { 1551.0f, 691.5f, 14.0f, 14.0f }, { 39.5f, 880.5f, 14.0f, 14.0f }, { 1543.0f, 881.0f, 14.0f, 14.0f } };
    p.emblemFace = { { 792.5f, 539.0f }, { 880.0f, 539.0f }, { 899.0f, 570.0f }, { 886.0f, 640.0f }, { 837.0f, 648.0f }, { 788.0f, 640.0f }, { 774.0f, 570.0f } };
    p.emblemMark = { 800.0f, 555.0f, 74.0f, 74.0f };
    p.version = { 682.0f, 572.0f, 84.0f, 28.0f };
    // Between the emblem and the keys' panel the readings have no room at 13 px: at 11 px they take
    // the same row, squeezed a little where they are widest ("MEM 999 MB", "CPU 100%"), with a clear
    // gap between them.
    p.memory = { 910.0f, 572.0f, 112.0f, 28.0f };
    p.load = { 1034.0f, 572.0f, 86.0f, 28.0f };
    p.readingPx = face::textHeight11;
    p.preset = { 560.0f, 572.0f, 116.0f, 28.0f };
    p.gateDoor = { 56.5f, 868.5f, 68.0f, 38.0f };
    p.limiterDoor = { 1560.0f, 868.5f, 78.0f, 39.0f };
    p.gateDoorAngle = 0.0f;
    p.limiterDoorAngle = 0.0f;
    return p;
}

// The console's look from the edition's art; the emblem and MIDI texts live as long as the record,
// which lives through the console's construction.
struct EditionLook
{
    EditionLook()
        : mark (face::artText ("CindralBass", "mark.svg", "CINDRAL_ART_DIR")),
          look (faceLook())
    {
        const auto& art = artwork();
        if (mark.isEmpty())
            mark = juce::String::fromUTF8 (BinaryData::vashtrellogo_svg, BinaryData::vashtrellogo_svgSize);
        look.driveArt = &art.knobDrive;
        look.toneArt = &art.knobTone;
        look.sliderCap = &art.faderCap;
        look.faderCap = &art.faderCap;
        look.lampArt = { &art.none, &art.none, &art.none, &art.none };
        look.markSvg = mark.toRawUTF8();
        look.midiText = face::artText ("CindralBass", "midi.txt", "CINDRAL_ART_DIR");
    }
    EditionLook (const EditionLook&) = delete;

    juce::String mark;
    face::Look look;
};

SlideSwitch& setUp (SlideSwitch& slide, const char* title, const char* left, const char* right, int positions, bool reversed,
                    const char* componentId)
{
    slide.title = title;
    slide.leftWord = left;
    slide.rightWord = right;
    slide.positions = positions;
    slide.reversed = reversed;
    slide.position = 0;
    slide.labelWidth = 38.0f;
    slide.titleWidth = 40.0f;
    slide.height = face::textHeight13;
    slide.ink = faceInk();
    slide.setComponentID (componentId);
    return slide;
}

// The viewport's rounding: halves to even.
int glassRound (double value)
{
    return static_cast<int> (std::nearbyint (value));
}
} // namespace

//==============================================================================
CindralEditor::CindralEditor (AmpProcessor& p)
    : face::Console (p, std::make_unique<Cabin>(), editionPlaces(), EditionLook().look),
      windscreen (std::make_unique<tallowby::Windscreen> (std::make_unique<WalkerDrive>())),
      compKnob (&artwork().knobTone, 0.3f, 0.64f, 0.07f),
      octaveFader (&artwork().faderCap),
      envelopeFader (&artwork().faderCap),
      chorusFader (&artwork().faderCap),
      midFreqFader (&artwork().faderCap),
      diCabFader (&artwork().faderCap),
      blendFader (&artwork().faderCap),
      grColumn ([&p] { return p.renderChain().published().meters.compGainDb.load (std::memory_order_relaxed); }),
      channelLever (faceInk(), juce::StringArray (leverNames.data(), static_cast<int> (leverNames.size())), { leverStops.begin(), leverStops.end() },
                    { leverNamePoints.begin(), leverNamePoints.end() }, leverSlotX, { 158.0f, 712.0f }),
      cabinetScreen (faceInk(), &artwork().faderCap)
{
    glContext.setPixelFormat (juce::OpenGLPixelFormat (8, 8, 16, 0));
    glContext.setMultisamplingEnabled (false);
    setUp (lowCutSwitch, "STR", "4", "5", 2, true, "lowCut");
    setUp (highCutSwitch, "STYL", "F", "S", 2, false, "highCut");
    setUp (ultraLoSwitch, "U-LO", "-", "+", 3, false, "ultraLo");
    setUp (ultraHiSwitch, "U-HI", "0", "+", 2, false, "ultraHi");
    setUp (cabinetSwitch, "", "", "", 2, false, "cabinetOn");

    auto& workspace = processor.workspace();
    workspace.beginChange();
    struct ChangeCloser
    {
        Workspace& workspace;
        ~ChangeCloser() { workspace.endChange(); }
    } closer { workspace };
    if (afterChangeOpened)
        afterChangeOpened();

    const std::array<face::PushButton*, 6> holeKeys { undoKey.get(), redoKey.get(), registerKeys[0].get(),
                                                      registerKeys[1].get(), registerKeys[2].get(), registerKeys[3].get() };
    for (int i = 0; i < 6; ++i)
        if (auto* key = holeKeys[static_cast<size_t> (i)])
            key->painter = [this, i] (juce::Graphics& g, juce::Rectangle<float> area, bool, float) { paintKey (i, g, area); };

    addToFace (compKnob);
    compKnob.setBounds (256, 763, 64, 64);

    addKnobRing (driveKnob, { 426.0f, 791.5f }, 140.0f, 3.0f);
    addKnobRing (compKnob, { 287.7f, 794.6f }, 78.0f, 2.5f);
    for (auto& knob : toneKnobs)
        addKnobRing (*knob, { 645.5f, 765.1f }, 77.0f, 2.5f);
    fitToneRings (markings);

    for (auto* fader : { &octaveFader, &envelopeFader, &chorusFader, &midFreqFader, &diCabFader, &blendFader })
    {
        fader->capSize = 16.0f;
        fader->capAspect = 0.5f;
        fader->glowColour = accentGlow();
        fader->ticks = 10;
        fader->highlightedTick = -1;
        addToFace (*fader);
    }
    octaveFader.setBounds (953, 734, 44, 130);
    envelopeFader.setBounds (1052, 734, 44, 130);
    chorusFader.setBounds (1148, 734, 44, 130);
    midFreqFader.capSize = 12.0f;
    midFreqFader.ticks = 4;
    midFreqFader.setHorizontal (true);
    midFreqFader.setBounds (684, 853, 142, 40);
    diCabFader.setBounds (1260, 784, 40, 95);
    diCabFader.ticks = 4;
    blendFader.setBounds (518, 735, 40, 122);
    blendFader.ticks = 4;

    compKnob.setComponentID ("comp");
    blendFader.setComponentID ("blend");
    diCabFader.setComponentID ("diCab");
    octaveFader.setComponentID ("octave");
    envelopeFader.setComponentID ("envelope");
    chorusFader.setComponentID ("chorus");
    midFreqFader.setComponentID ("midFreq");

    face.addAndMakeVisible (grColumn);
    grColumn.pill = true;
    grColumn.setBounds (face::roundedBounds (compReductionSlot));

    addReadout ({ 366.0f, 869.0f }, { 120.0f, 26.0f });  // drive
    addReadout ({ 245.7f, 869.0f }, { 84.0f, 26.0f });   // compressor
    addReadout ({ 496.0f, 869.0f }, { 84.0f, 26.0f });   // blend
    addReadout ({ 693.1f, 836.0f }, { 120.0f, 26.0f });  // mid frequency
    addReadout ({ 27.5f, 842.0f }, { 104.0f, 26.0f });   // input trim
    addReadout ({ 1534.0f, 842.0f }, { 104.0f, 26.0f }); // output trim
    addReadout ({ 930.0f, 869.0f }, { 90.0f, 26.0f });   // octave
    addReadout ({ 1028.8f, 869.0f }, { 90.0f, 26.0f });  // envelope
    addReadout ({ 1125.0f, 869.0f }, { 90.0f, 26.0f });  // chorus

    bindAll();

    const int leverStops = channelLever.places;
    addToFace (channelLever);
    channelLever.setBounds (face::roundedBounds ({ 158.0f, 712.0f, 64.0f, 170.0f }));
    channelLever.glowColour = accentGlow();
    channelLever.onPlace = [this] (int i) { selectChannel (i); };
    channelLever.onRelease = [this] { refreshChannel(); };
    channelLever.setComponentID ("lever");
    {
        const int stop = juce::jlimit (0, leverStops - 1, channels::currentChannel (processor, *channels.lineup));
        channelLever.place = stop;
        channelLever.target = static_cast<float> (stop);
        channelLever.position = static_cast<float> (stop);
        channelLever.repaint();
        if (channelLever.onTravel)
            channelLever.onTravel (channelLever.position);
    }

    placeSwitch (lowCutSwitch, 780.0f);
    placeSwitch (highCutSwitch, 816.0f);
    placeSwitch (ultraLoSwitch, 852.0f);
    placeSwitch (ultraHiSwitch, 888.0f);

    cabinetSwitch.track = { 6.0f, 3.0f, 52.0f, 24.0f };
    cabinetSwitch.art = trackArt();
    cabinetSwitch.height = face::textHeight12;
    cabinetSwitch.glowColour = accentGlow();
    addToFace (cabinetSwitch);
    cabinetSwitch.setBounds (1403, 667, 64, 30);

    hoverHint (lowCutSwitch, choices::bassHpfHelp);
    hoverHint (highCutSwitch, choices::bassLpfHelp);
    hoverHint (cabinetSwitch, "The cabinet in the sound, or the DI alone");

    bindFilterSwitches (lowCutSwitch, highCutSwitch);
    bindSwitch (cabinetSwitch, "cab_on");
    if (processor.parameter ("cab_on") != nullptr)
        attachParameter ("cab_on", [this] (float v) {
            const bool on = v > 0.5f;
            diCabFader.setEnabled (on);
            diCabFader.setAlpha (on ? 1.0f : 0.5f);
        })->sendInitialUpdate();

    bindUltraSwitch (ultraLoSwitch, 0);
    bindUltraSwitch (ultraHiSwitch, 1);

    cabinetScreen.nameSource = [this] { return cabinetCaption(); };
    bindCabinetChooser (cabinetScreen, pendingCabinet);
    cabinetScreen.fader.glowColour = accentGlow();
    addToFace (cabinetScreen);
    cabinetScreen.setBounds (face::roundedBounds ({ 1256.0f, 720.0f, 231.5f, 44.0f }));
    cabinetScreen.setComponentID ("cabinet");
    cabinetScreen.caption = &addReadout ({ 1256.0f, 704.0f }, { 231.5f, 20.0f });
    {
        // After the engraved "CABINET" and a gap of half the lettering's height, so that the two
        // read as one caption and not as one word.
        const float w = appFont (face::textHeight13).withExtraKerningFactor (0.08f).getStringWidthFloat ("CABINET");
        const float x = 1260.0f + w + 0.5f * face::textHeight13 - 2.0f;
        auto& number = addReadout ({ x, 666.0f }, { 1403.0f - x, 32.0f });
        number.colour = juce::Colour (0xFFDED9E8u);
        number.alignLeft = true;
        number.setComponentID ("cabinetNumber");
        cabinetScreen.number = &number;
    }
    cabinetScreen.refreshCaption();

    addToFace (learnGlass);
    learnGlass.setBounds (face::roundedBounds ({ 48.0f, 586.5f, 459.0f, 57.0f }));
    learnGlass.inset = { 10.0f, 4.0f };
    learnGlass.onShown = [this] (bool active) {
        const float alpha = active ? 0.0f : 1.0f;
        if (tunerFace.getAlpha() != alpha)
            tunerFace.setAlpha (alpha);
    };

    windscreen->setVisible (true);
    face.addChildComponent (*windscreen, 0);
    windscreen->setBounds (face::roundedBounds (glassArea));
    windscreen->addMouseListener (&glassClicks, false);
    glassClicks.onPopup = [this] { showWindowMenu(); };

    const auto startChannel = juce::SystemStats::getEnvironmentVariable ("CINDRAL_CHANNEL", {});
    if (const auto channel = channelFromText (startChannel))
        engine.selectChannel (*channel);
    refreshChannel();

    windscreen->label = processor.hostDescription();
    windscreen->setHostContext (&glContext);
    windscreen->setOpaque (false);

    windscreen->ear = [this] { return hear(); };
    windscreen->listening = [cell = prefs::viewLitByGuitar (processor.getProduct())] { return cell->load(); };
    windscreen->tempo = [this] { return static_cast<double> (processor.renderChain().hostTempo()); };

    glContext.setRenderer (this);
    glContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    glContext.setComponentPaintingEnabled (true);
    glContext.setContinuousRepainting (false);
    glContext.attachTo (*this);

    auto& settings = wendmark::appkit::SettingsStore::forProduct (processor.getProduct());
    windscreen->setTargetFps (tallowby::frameRateOf (settings.get ("landscape_fps", 60)));
    windscreen->setStillSource ([] { return stillImage(); });
    windscreen->chooseMode (landscapeModeOf (settings.get ("landscape", landscapeKeys[0])));

    storeGlass (glassViewportFor (getWidth(), getHeight()));
}

//==============================================================================
juce::Image CindralEditor::trackArt()
{
    const auto& dashboard = artwork().dashboard;
    if (! dashboard.isValid())
        return {};
    const double k = dashboard.getWidth() / 1672.0;
    const juce::Rectangle<int> cut { glassRound (upperButton.getX() * k), glassRound (upperButton.getY() * k),
                                     glassRound (upperButton.getWidth() * k), glassRound (upperButton.getHeight() * k) };
    const auto inside = cut.getIntersection (dashboard.getBounds());
    return inside.isEmpty() ? juce::Image() : dashboard.getClippedImage (inside);
}

juce::Rectangle<int> CindralEditor::glassViewportFor (int width, int height)
{
    const double w = width, h = height;
    double s = w / 1672.0;
    if (941.0 * s > h + 1.0)
        s = h / 941.0;
    const double ox = std::max (std::round ((w - 1672.0 * s) / 2.0), 0.0);
    const double oy = std::max (std::round ((h - 941.0 * s) / 2.0), 0.0);
    return { glassRound (glassArea.getX() * s + ox), glassRound (glassArea.getY() * s + oy), glassRound (glassArea.getWidth() * s),
             glassRound (glassArea.getHeight() * s) };
}

juce::Rectangle<int> CindralEditor::glass() const
{
    return { glassViewport[0].load(), glassViewport[1].load(), glassViewport[2].load(), glassViewport[3].load() };
}

void CindralEditor::storeGlass (juce::Rectangle<int> viewport)
{
    glassViewport[0].exchange (viewport.getX());
    glassViewport[1].exchange (viewport.getY());
    glassViewport[2].exchange (viewport.getWidth());
    glassViewport[3].exchange (viewport.getHeight());
    editorSize[0].exchange (getWidth());
    editorSize[1].exchange (getHeight());
    glContext.triggerRepaint();
}

void CindralEditor::addToFace (juce::Component& component)
{
    face.addAndMakeVisible (component);
    nameTag.toFront (false);
}

void CindralEditor::addKnobRing (face::ArtKnob& knob, juce::Point<float> centre, float diameter, float width)
{
    rings.push_back (std::make_unique<face::KnobRing> (knob, juce::Colour (0xFF8B6CFFu), centre, diameter * 0.5f - 3.5f, width));
    addToFace (*rings.back());
}

Readout& CindralEditor::addReadout (juce::Point<float> topLeft, juce::Point<float> size)
{
    auto readout = std::make_unique<Readout>();
    readout->ink = faceInk();
    readout->colour = juce::Colour (0xFFF2EFF8u);
    readout->height = face::textHeight13;
    readouts.push_back (std::move (readout));
    auto& added = *readouts.back();
    addToFace (added);
    added.setBounds (face::roundedBounds ({ topLeft.x, topLeft.y, size.x, size.y }));
    return added;
}

void CindralEditor::placeSwitch (SlideSwitch& slide, float y)
{
    const float t = slide.labelWidth, n = slide.titleWidth;
    slide.track = { n + t + 6.0f, 3.0f, 52.0f, 24.0f };
    slide.art = trackArt();
    slide.height = face::textHeight12;
    slide.glowColour = accentGlow();
    addToFace (slide);
    slide.setBounds (face::roundedBounds ({ 1409.0f - (n + t + 6.0f), y - 15.0f, (n + t + 6.0f) + 52.0f + (t + 6.0f), 30.0f }));
}

void CindralEditor::fitToneRings (const face::Markings& shown)
{
    if (rings.size() < 3)
        return;
    for (size_t i = 2; i < rings.size(); ++i)
    {
        auto& ring = *rings[i];
        const size_t k = i - 2;
        if (k >= shown.knobs.size())
        {
            ring.setVisible (false);
            continue;
        }
        const float s = shown.toneScale;
        ring.radius = 35.0f * s;
        ring.width = 2.5f * s;
        const auto centre = shown.knobs[k].box.getCentre();
        const float d = 2.0f * (35.0f * s + 2.5f * s + 8.0f);
        const float left = centre.x - d / 2.0f, top = centre.y - d / 2.0f;
        ring.setBounds (juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::floor (left)), static_cast<int> (std::floor (top)),
                                                                  static_cast<int> (std::ceil (left + d)), static_cast<int> (std::ceil (top + d))));
        ring.repaint();
        ring.setVisible (true);
    }
}

//==============================================================================
std::optional<int> channelFromText (const juce::String& text)
{
    if (text.isEmpty())
        return std::nullopt;
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    while (p.isDigit())
    {
        value = std::min<long long> (value * 10 + (*p - '0'), static_cast<long long> (INT_MAX) + 1);
        ++p;
    }
    if (negative)
        value = -value;
    return static_cast<int> (juce::jlimit<long long> (INT_MIN, INT_MAX, value));
}

int landscapeModeOf (const juce::var& stored)
{
    if (! stored.isString())
        return 0;
    const auto text = stored.toString();
    for (size_t i = 0; i < landscapeKeys.size(); ++i)
        if (text == landscapeKeys[i])
            return static_cast<int> (i);
    return 0;
}
} // namespace kestruneamp::cindral
