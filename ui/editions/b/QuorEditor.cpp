// Edition B's editor: what it hands the console, its world behind the glass (the windscreen, the
// GL context, the feeds, the frame rate and landscape), the glow at display rate, the console's
// hooks and the order in which it goes.
#include "QuorEditor.h"

#include "Art.h"
#include "Cabin.h"
#include "QuorFace.h"

#include "BinaryData.h"
#include "channels/Channels.h"
#include "channels/Engine.h"
#include "channels/LineupNode.h"
#include "face/EditionArt.h"
#include "face/EditionFaces.h"
#include "kit/ShowMenuAsync.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"
#include "processor/SettingsStore.h"
#include "tables/SettingsKeys.h"

#include <cfloat>
#include <cmath>

namespace kestruneamp::quor
{
namespace
{
constexpr const char* editionFolder = "QuorvaleBass";
constexpr const char* artVariable = "QUOR_ART_DIR";

// A float rectangle's four numbers to whole units, halves to even.
int evenRound (float value)
{
    return static_cast<int> (std::nearbyint (value));
}

// A face column's meter: inset by 2 across and 4 down; its fader: 40 wide, centred on it.
juce::Rectangle<float> meterIn (juce::Rectangle<float> column)
{
    return { column.getX() + 2.0f, column.getY() + 4.0f, column.getWidth() - 4.0f, column.getHeight() - 8.0f };
}

juce::Rectangle<float> faderOn (juce::Rectangle<float> column)
{
    return { column.getCentreX() - 20.0f, column.getY(), 40.0f, column.getHeight() };
}

// A 14-unit lamp square centred 13 units right of a plate's left edge, on its middle.
juce::Rectangle<float> plateLamp (juce::Rectangle<float> plate)
{
    return juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ plate.getX() + 13.0f, plate.getCentreY() });
}

face::Places editorPlaces()
{
    auto p = facePlaces();
    p.inMeter = meterIn (inMeterColumn);
    p.inFader = faderOn (inFaderColumn);
    p.outMeter = meterIn (outMeterColumn);
    p.outFader = faderOn (outFaderColumn);
    p.meterDots = {};
    // The cabinet legend's place is the cabinet chooser's; the legend itself stays hidden.
    p.sliderNames[2] = cabinetArea;
    p.tuner = { tunerStripArea.getX() + 6.0f, tunerStripArea.getY() + 3.0f, tunerStripArea.getWidth() - 12.0f,
                tunerStripArea.getHeight() - 6.0f };
    p.lamps = { juce::Rectangle<float> { 136.0f, 761.0f, 14.0f, 14.0f }, juce::Rectangle<float> { 1520.0f, 761.0f, 14.0f, 14.0f },
                plateLamp (gatePlateArea), plateLamp (limiterPlateArea) };
    p.emblemFace = { { 790.0f, 645.0f }, { 882.0f, 645.0f }, { 898.0f, 662.0f }, { 898.0f, 736.0f }, { 881.0f, 753.0f }, { 791.0f, 753.0f }, { 774.0f, 736.0f }, { 774.0f, 662.0f } };
    p.emblemMark = emblemArea;
    p.version = versionArea;
    p.load = loadArea;
    p.memory = memoryArea;
    p.preset = presetArea;
    p.gateDoor = {};
    p.limiterDoor = {};
    p.readingPx = face::textHeight13;
    p.readingsFit = true;
    p.tunerStrip = true;
    return p;
}

} // namespace

// The console's records for this editor. The texts the look points to live as long as the record.
struct QuorEditor::Setup
{
    Setup()
    {
        const auto& art = artImages();
        look = faceLook();
        look.driveArt = &art[1];
        look.toneArt = &art[2];
        look.sliderCap = &art[3];
        look.faderCap = &art[3];
        look.lampArt = { &art[4], &art[4], &art[4], &art[4] };
        mark = face::artText (editionFolder, "mark.svg", artVariable);
        if (mark.isEmpty())
            mark = juce::String::fromUTF8 (BinaryData::vashtrellogo_svg, BinaryData::vashtrellogo_svgSize);
        look.markSvg = mark.toRawUTF8();
        look.midiText = face::artText (editionFolder, "midi.txt", artVariable);
    }

    face::Places places = editorPlaces();
    face::Look look;
    juce::String mark;
};

namespace
{
// Equal within a relative 2^-23 of the larger magnitude, or within the smallest normal float.
bool sameLevel (float a, float b)
{
    const float difference = std::abs (a - b);
    return difference <= FLT_MIN || difference <= std::max (std::abs (a), std::abs (b)) * FLT_EPSILON;
}

int channelCount (const face::Console& console)
{
    return static_cast<int> (console.channels.lineup->channels.size());
}
} // namespace

juce::Rectangle<int> glassViewportFor (int width, int height)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    float scale = w / face::faceWidth;
    if (face::faceHeight * w / face::faceWidth > h + 1.0f)
        scale = h / face::faceHeight;
    const float ox = std::round (std::max (0.0f, (w - face::faceWidth * scale) / 2.0f));
    const float oy = std::round (std::max (0.0f, (h - face::faceHeight * scale) / 2.0f));
    return { evenRound (ox + scale * glassArea.getX()), evenRound (oy + scale * glassArea.getY()),
             evenRound (scale * glassArea.getWidth()), evenRound (scale * glassArea.getHeight()) };
}

float dashboardGlow (float worldGlow)
{
    return juce::jlimit (0.0f, 1.0f, std::round (worldGlow * 64.0f) / 64.0f);
}

std::unique_ptr<tallowby::Drive> newWorldDrive()
{
    return newQuorDrive (shippedArt());
}

//==============================================================================
QuorEditor::QuorEditor (AmpProcessor& p) : QuorEditor (p, QuorEditor::Setup {}) {}

QuorEditor::QuorEditor (AmpProcessor& p, const Setup& setup)
    : face::Console (p, std::make_unique<Cabin> (artImages()[0]), setup.places, setup.look),
      windscreen (std::make_unique<tallowby::Windscreen> (newWorldDrive())),
      vblank (this, [this] { glow(); }),
      blendFader (&artImages()[3]),
      compFader (&artImages()[3]),
      octaveFader (&artImages()[3]),
      chorusFader (&artImages()[3]),
      reverbFader (&artImages()[3]),
      gainReductionColumn ([&p] { return p.renderChain().published().meters.compGainDb.load (std::memory_order_relaxed); }),
      lever (ink, { "PARK", "SLOW", "FAST" }, { leverStops.begin(), leverStops.end() }, {}, 214.0f, leverArea.getPosition()),
      cabinetScreen (ink, &artImages()[3]),
      bypassAttachment (
          p.bypass(), [this] (float value) { bypassChanged (value); }, nullptr)
{
    glassClicks.onPopup = [this] {
        juce::PopupMenu menu;
        addWindowSections (menu);
        showMenuAsync (menu, juce::PopupMenu::Options().withMousePosition(), [] (int) {});
    };

    auto& workspace = processor.workspace();
    workspace.beginChange();

    buildKeys();
    buildKnobs();
    buildFaders();
    buildLever();
    buildSwitches();
    buildCabinetScreen();
    learnGlass.onShown = [this] (bool open) {
        const float alpha = open ? 0.0f : 1.0f;
        if (tunerFace.getAlpha() != alpha)
            tunerFace.setAlpha (alpha);
    };
    face.addAndMakeVisible (learnGlass);
    learnGlass.inset = { 10.0f, 4.0f };
    learnGlass.setBounds (face::roundedBounds (tunerStripArea));
    nameOnHover (tunerFace, "TUNER");
    // The words on the glass keep a shadow round them, so that they read on every landscape's sky.
    for (auto* legend : { &presetLegend, &versionLegend })
        legend->shadow = inkShadow;
    buildSpots();
    nameTag.toFront (false); // above every control

    // The world behind every control; the console's picture lets the pointer through to it.
    face.addAndMakeVisible (*windscreen, 0);
    windscreen->setBounds (face::roundedBounds (glassArea));
    windscreen->addMouseListener (&glassClicks, false);
    cabin().glassLive = [this] { return windscreen->sceneShowing(); };

    drive = dynamic_cast<QuorDrive*> (&windscreen->drive());

    for (const char* id : { "preamp_gain", "amp_blend_wet" })
        if (processor.parameter (id) != nullptr)
            if (auto* attachment = attachParameter (id, [this] (float) { feedOwnDrive(); }))
                attachment->sendInitialUpdate();

    bypassAttachment.sendInitialUpdate();
    refreshChannel();

    startWorld();
    workspace.endChange();
}

bool QuorEditor::glassPopup (juce::Point<int> point)
{
    if (! windscreen->takesPressAt (point))
        return false;
    glassClicks.onPopup();
    return true;
}

QuorEditor::~QuorEditor()
{
    windscreen->removeMouseListener (&glassClicks);
    glContext.detach();
    still = {};
    cabin().glassLive = nullptr;
}

Cabin& QuorEditor::cabin() const noexcept
{
    return static_cast<Cabin&> (*picture);
}

// The windscreen's inputs and feeds, the GL context and the stored landscape.
void QuorEditor::startWorld()
{
    windscreen->label = processor.hostDescription();
    windscreen->setHostContext (&glContext);
    windscreen->setOpaque (false);

    auto& meters = processor.renderChain().published().meters;
    windscreen->ear = [&meters] {
        return worlds::Ear::fromReadings (meters.sceneInputPeak.exchange (-1.0f), meters.sceneInputOnset.exchange (-1.0f),
                                          meters.inputLevelDb.load (std::memory_order_relaxed));
    };
    const auto* litCell = processor.preferenceCells().viewLitByGuitar;
    windscreen->listening = [litCell] { return litCell != nullptr && litCell->load(); };
    windscreen->tempo = [this] { return static_cast<double> (processor.renderChain().hostTempo()); };

    glContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    glContext.setRenderer (this);
    glContext.setComponentPaintingEnabled (true);
    glContext.setContinuousRepainting (false);
    glContext.attachTo (*this);

    const auto& store = wendmark::appkit::SettingsStore::forProduct (processor.getProduct());
    windscreen->setTargetFps (tallowby::frameRateOf (store.get (landscapeFps, 60)));
    const auto word = store.get (landscape, landscapeWords[0]).toString();
    int mode = 0;
    for (size_t i = 0; i < landscapeWords.size(); ++i)
        if (word == landscapeWords[i])
            mode = static_cast<int> (i);
    windscreen->chooseMode (mode);

    placeWindscreen();
}

void QuorEditor::feedOwnDrive()
{
    if (drive != nullptr)
        feedDrive (*drive);
}

void QuorEditor::feedDrive (QuorDrive& target)
{
    const auto normalised = [this] (const char* id, double otherwise) {
        const auto* parameter = processor.parameter (id);
        return parameter != nullptr ? juce::jlimit (0.0, 1.0, static_cast<double> (parameter->getValue())) : otherwise;
    };
    if (processor.parameter ("preamp_gain") != nullptr)
        target.setDriveKnob (normalised ("preamp_gain", 0.0));
    if (processor.parameter ("amp_blend_wet") != nullptr)
        target.setBlendKnob (normalised ("amp_blend_wet", 1.0));
    const double presence = presenceParameter != nullptr ? static_cast<double> (presenceParameter->getValue()) : 0.2;
    target.setPresenceKnob (juce::jlimit (0.0, 1.0, presence));
}

void QuorEditor::glow()
{
    const float target = drive != nullptr && windscreen->mode() == 0 ? dashboardGlow (drive->glow()) : 0.0f;
    if (sameLevel (target, glowLevel))
        return;
    glowLevel = target;
    cabin().glow = target;
    picture->repaint();
    undoKey->repaint();
    redoKey->repaint();
    for (auto& key : registerKeys)
        key->repaint();
}

//==============================================================================
// Hooks.

void QuorEditor::channelShown (int channel)
{
    const int wanted = parked ? 0 : channel + 1;
    if (! lever.dragging && wanted != lever.place)
        lever.springTo (juce::jlimit (0, lever.places - 1, wanted));
    lever.repaint();
    cabinetScreen.refreshCaption();
    windscreen->gear.exchange (channel < 0 ? 1 : std::min (channel + 1, windscreen->drive().gearCount()));
    bindTones (channel);
}

bool QuorEditor::keyHook (const juce::KeyPress& key)
{
    const int k = key.getKeyCode();
    if (k < '1' || k >= '1' + channelCount (*this))
        return false;
    if (lever.dragging)
        return true;
    const int before = lever.place;
    const int place = std::min (k - '0', lever.places - 1);
    lever.springTo (place);
    if (place != before && lever.onPlace)
        lever.onPlace (place);
    return true;
}

void QuorEditor::addWindowSections (juce::PopupMenu& menu)
{
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        menu.addSectionHeader ("WINDOW");
        addChoice (menu, "Full screen", fullScreen, [] (Console& c) { c.setFullScreen (! c.fullScreen); });
    }

    menu.addSectionHeader ("LANDSCAPE");
    const auto status = windscreen->status();
    for (size_t i = 0; i < landscapeTitles.size(); ++i)
    {
        const int mode = static_cast<int> (i);
        addChoice (
            menu, landscapeTitles[i], status.mode == mode,
            [mode] (Console& c) {
                auto& editor = static_cast<QuorEditor&> (c);
                const auto& store = wendmark::appkit::SettingsStore::forProduct (editor.processor.getProduct());
                store.set (landscape, mode < static_cast<int> (landscapeWords.size()) ? landscapeWords[static_cast<size_t> (mode)] : "");
                editor.windscreen->chooseMode (mode);
            },
            mode != 0 || ! status.failed);
    }

    for (const int fps : { 60, 30 })
        addChoice (
            menu, juce::String (fps) + " frames a second", windscreen->targetFramesPerSecond() == fps,
            [fps] (Console& c) {
                auto& editor = static_cast<QuorEditor&> (c);
                wendmark::appkit::SettingsStore::forProduct (editor.processor.getProduct()).set (landscapeFps, fps);
                editor.windscreen->setTargetFps (fps);
            },
            status.mode != 2);

    auto* litCell = processor.preferenceCells().viewLitByGuitar;
    const bool lit = litCell != nullptr && litCell->load();
    addChoice (menu, "Lit by the bass", lit, [lit] (Console& c) {
        auto& editor = static_cast<QuorEditor&> (c);
        if (auto* cell = editor.processor.preferenceCells().viewLitByGuitar)
            cell->store (! lit);
        wendmark::appkit::SettingsStore::forProduct (editor.processor.getProduct()).set (prefs::keys::viewLitByGuitar, ! lit);
    });
}

void QuorEditor::placeWindscreen()
{
    const auto area = glassViewportFor (getWidth(), getHeight());
    glassViewport[0].exchange (area.getX());
    glassViewport[1].exchange (area.getY());
    glassViewport[2].exchange (area.getWidth());
    glassViewport[3].exchange (area.getHeight());
    editorWidth.exchange (getWidth());
    editorHeight.exchange (getHeight());
    glContext.triggerRepaint();
}

void QuorEditor::showMarkings (const face::Markings&)
{
    bindTones (channels::currentChannel (processor, *channels.lineup));
}

void QuorEditor::newOpenGLContextCreated()
{
    windscreen->newOpenGLContextCreated();
}

void QuorEditor::renderOpenGL()
{
    const auto s = static_cast<float> (glContext.getRenderingScale());
    const int frameWidth = evenRound (static_cast<float> (editorWidth.load()) * s);
    const int frameHeight = evenRound (static_cast<float> (editorHeight.load()) * s);
    juce::gl::glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    juce::gl::glClear (juce::gl::GL_COLOR_BUFFER_BIT | juce::gl::GL_DEPTH_BUFFER_BIT | juce::gl::GL_STENCIL_BUFFER_BIT);
    const auto scaled = [s] (const std::atomic<int>& v) { return evenRound (static_cast<float> (v.load()) * s); };
    windscreen->renderInto ({ scaled (glassViewport[0]), scaled (glassViewport[1]), scaled (glassViewport[2]), scaled (glassViewport[3]) },
                            frameWidth, frameHeight);
}

void QuorEditor::openGLContextClosing()
{
    windscreen->openGLContextClosing();
}
} // namespace kestruneamp::quor
