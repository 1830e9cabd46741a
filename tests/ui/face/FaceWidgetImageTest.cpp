// Golden images of the face widgets in their key states, at scale 1 and 2, with and without art.
// Tolerance: the suite's default (a channel may stray 24 steps, 0.2 % of the pixels may differ);
// KESTRUNE_WRITE_GOLDEN=1 writes them anew.
#include "face/ArtKnob.h"
#include "face/CabinetScreen.h"
#include "face/ChannelLever.h"
#include "face/ColumnFader.h"
#include "face/Emblem.h"
#include "face/GrColumn.h"
#include "face/KnobRing.h"
#include "face/Lamp.h"
#include "face/LearnGlass.h"
#include "face/Legend.h"
#include "face/PlateSlider.h"
#include "face/PushButton.h"
#include "face/Readout.h"
#include "face/SegmentMeter.h"
#include "face/Sheet.h"
#include "face/SlideSwitch.h"
#include "face/TunerFace.h"
#include "face/WordKey.h"

#include "analysis/TunerAnalysis.h"
#include "analysis/TunerModeState.h"
#include "analysis/TunerReadout.h"
#include "analysis/TunerTrack.h"
#include "processor/Editions.h"

#include "GoldenImage.h"
#include "SyntheticInput.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace kt = kestrune::testing;
using namespace kestruneamp;

namespace
{
const juce::Image& testKnobArt()
{
    static const auto art = kt::knobPicture (120, 12);
    return art;
}

const juce::Image& testCapArt()
{
    static const auto art = kt::capPicture (28, 60, 6);
    return art;
}

const juce::Image& testLampArt()
{
    static const auto art = kt::lampPicture (48);
    return art;
}

face::Ink goldenInk()
{
    face::Ink ink;
    ink.text = juce::Colour (0xffc9b8f5u);
    ink.value = juce::Colour (0xffff8a3du);
    ink.below = juce::Colour (0xaa000000u);
    ink.leastAlpha = 0.3f;
    return ink;
}

// Compares the board at both scales with "<name>-1x.png" and "<name>-2x.png".
void expectBoards (const juce::String& name, std::initializer_list<juce::Component*> components)
{
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto file = name + "-" + juce::String (juce::roundToInt (scale)) + "x.png";
        EXPECT_TRUE (kt::matchesGoldenImage (kt::boardOf (components, scale), kt::faceGolden (file))) << file;
    }
}

// A knob with its ring in one parent, the ring lit.
struct KnobInItsRing : juce::Component
{
    KnobInItsRing()
    {
        setSize (90, 90);
        knob.setBounds (15, 15, 60, 60);
        knob.value = 0.7f;
        addAndMakeVisible (knob);
        addAndMakeVisible (ring);
        ring.glow = 1.0f;
    }

    face::ArtKnob knob { &testKnobArt(), 0.35f, 0.85f, 0.14f };
    face::KnobRing ring { knob, juce::Colour (0xff8b6cffu), { 45.0f, 45.0f }, 34.0f, 3.0f };
};
} // namespace

TEST (FaceWidgetImages, knobsWithAndWithoutArtHoveredAndRinged)
{
    kt::CountingWindow window (400, 100);
    face::ArtKnob plain (nullptr, 0.3f, 0.9f, 0.16f), plainHot (nullptr, 0.3f, 0.9f, 0.16f);
    face::ArtKnob art (&testKnobArt(), 0.35f, 0.85f, 0.14f), wide (&testKnobArt(), 0.35f, 0.85f, 0.14f);
    plain.value = 0.0f;
    plainHot.value = 1.0f;
    art.value = 0.3f;
    wide.value = 0.5f;
    plain.setBounds (0, 0, 60, 60);
    plainHot.setBounds (70, 0, 60, 60);
    art.setBounds (140, 0, 60, 60);
    wide.setBounds (210, 0, 90, 50); // the knob square centred in wider bounds
    window.hold (plainHot);
    window.hoverOver (plainHot);
    KnobInItsRing ringed;
    expectBoards ("knob", { &plain, &plainHot, &art, &wide, &ringed });
}

TEST (FaceWidgetImages, platesContinuousSteppedAndUnderTheHand)
{
    face::PlateSlider bare (nullptr, juce::Colour (0xff5a3fc0u), juce::Colour (0xffb9a6ffu), 0);
    face::PlateSlider capped (&testCapArt(), juce::Colour (0xff5a3fc0u), juce::Colour (0xffb9a6ffu), 0);
    face::PlateSlider stepped (&testCapArt(), juce::Colour (0xff5a3fc0u), juce::Colour (0xffff8a3du), 5);
    for (auto* p : { &bare, &capped, &stepped })
        p->setSize (160, 30);
    stepped.capSize = 16.0f;
    bare.value = 0.3f;
    capped.value = 0.8f;
    capped.glowColour = juce::Colour (0xffb9a6ffu);
    capped.dragging = true;
    stepped.value = 0.5f;
    expectBoards ("plate", { &bare, &capped, &stepped });
}

TEST (FaceWidgetImages, fadersUprightLyingSquashedAndUnderTheHand)
{
    face::ColumnFader bare (nullptr), capped (&testCapArt()), squashed (&testCapArt()), lying (&testCapArt());
    bare.setSize (40, 160);
    capped.setSize (40, 160);
    squashed.setSize (40, 160);
    lying.setHorizontal (true);
    lying.setSize (160, 40);
    bare.value = 0.2f;
    capped.value = 0.8f;
    capped.glowColour = juce::Colour (0xffb9a6ffu);
    capped.dragging = true;
    squashed.capAspect = 0.5f;
    squashed.capSize = 28.0f;
    squashed.value = 0.5f;
    lying.value = 0.25f;
    lying.ticks = 4;
    lying.highlightedTick = -1;
    expectBoards ("fader", { &bare, &capped, &squashed, &lying });
}

TEST (FaceWidgetImages, pushButtonsOffOnHeldDisabledAndPainted)
{
    face::PushButton off ("A"), on ("B"), held ("C"), disabled ("D"), painted ("E");
    for (auto* b : { &off, &on, &held, &disabled, &painted })
        b->setSize (44, 44);
    on.setOn (true);
    for (int i = 0; i < 200; ++i)
        on.timerCallback();
    held.mouseDown (kt::mouseEventAt (held, { 22.0f, 22.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    for (int i = 0; i < 200; ++i)
        held.timerCallback();
    disabled.setOn (true);
    for (int i = 0; i < 200; ++i)
        disabled.timerCallback();
    disabled.setEnabled (false);
    painted.painter = [] (juce::Graphics& g, juce::Rectangle<float> area, bool lit, float glow) {
        g.setColour (lit ? juce::Colours::orange : juce::Colours::grey.withAlpha (0.5f + 0.5f * glow));
        g.fillEllipse (area.reduced (8.0f));
    };
    painted.setOn (true);
    expectBoards ("pushbutton", { &off, &on, &held, &disabled, &painted });
}

TEST (FaceWidgetImages, lampsDrawnAndPicturedAndMetersInBarsAndDots)
{
    face::Lamp darkDrawn (nullptr, {}, 150.0, 350.0), litDrawn (nullptr, {}, 150.0, 350.0);
    face::Lamp darkArt (&testLampArt(), {}, 150.0, 350.0), litArt (&testLampArt(), {}, 150.0, 350.0);
    for (auto* l : { &darkDrawn, &litDrawn, &darkArt, &litArt })
    {
        l->setSize (24, 24);
        l->size = 14.0f;
        l->colour = juce::Colour (0xffff4646u);
    }
    litDrawn.shown = 0.6f;
    litArt.shown = 1.0f;
    face::SegmentMeter bars ({}), narrow ({}), dots ({});
    bars.setSize (36, 160);
    bars.level = -3.0f;
    narrow.setSize (30, 160);
    narrow.level = -30.0f;
    dots.setSize (20, 160);
    dots.segments = 6;
    dots.dotSize = 9.0f;
    dots.level = 0.0f;
    expectBoards ("lamp-meter", { &darkDrawn, &litDrawn, &darkArt, &litArt, &bars, &narrow, &dots });
}

TEST (FaceWidgetImages, wordKeysPlainSelectedTemporaryAndDisabled)
{
    face::panel::WordKey plain ("Add"), selected ("Bypass"), temporary ("Save"), disabled ("Remove");
    for (auto* k : { &plain, &selected, &temporary, &disabled })
        k->setSize (90, 28);
    selected.selected = true;
    temporary.tempWord = "Saved";
    disabled.setEnabled (false);
    expectBoards ("wordkey", { &plain, &selected, &temporary, &disabled });
}

TEST (FaceWidgetImages, emblemLightWithAndWithoutATint)
{
    const std::vector<juce::Point<float>> outline { { 0.0f, 0.0f }, { 110.0f, 0.0f }, { 110.0f, 110.0f }, { 0.0f, 110.0f } };
    face::Emblem tinted (outline, { 10.0f, 10.0f, 85.0f, 86.5f }), masked (outline, { 10.0f, 10.0f, 85.0f, 86.5f });
    for (auto* e : { &tinted, &masked })
    {
        e->setBounds (0, 0, 110, 110);
        e->glow.position = 1.0f;
    }
    tinted.setTint (juce::Colour (0xff9778ffu));
    expectBoards ("emblem", { &tinted, &masked });
}

TEST (FaceWidgetImages, legendsPlainEdgedFlashedWithLampHoveredAndSqueezed)
{
    kt::CountingWindow window (300, 40);
    face::Legend plain (21.2265625f), edged (21.2265625f), lamp (21.2265625f), hovered (21.2265625f), squeezed (21.2265625f);
    for (auto* l : { &plain, &edged, &lamp, &hovered, &squeezed })
    {
        l->text = "Reverb";
        l->valueText = "Hall";
        l->setSize (juce::roundToInt (l->preferredWidth()) + 24, 32);
    }
    edged.edgeBelow = juce::Colour (0xaa000000u);
    edged.edgeAbove = juce::Colour (0x40ffffffu);
    edged.weight = 0.6f;
    lamp.lamp = true;
    lamp.setSize (juce::roundToInt (lamp.preferredWidth()) + 24, 32);
    window.hold (hovered);
    window.hoverOver (hovered);
    squeezed.squeeze = true;
    squeezed.setSize (60, 32);
    expectBoards ("legend", { &plain, &edged, &lamp, &hovered, &squeezed });
}

TEST (FaceWidgetImages, tunerFaceNeedleStrobeHumOffAndPoly)
{
    auto track = std::make_unique<TunerTrack>();
    auto readout = std::make_unique<TunerReadout>();
    auto analysis = std::make_unique<TunerAnalysis>();
    TunerModeState mode, poly;
    poly.showPoly = true;
    track->pitchHz = 41.2f;
    track->cents = 1.5f;

    face::TunerFace inTune (*track, *readout, *analysis, mode);
    inTune.setSize (420, 30);
    const auto paintOf = [&] (face::TunerFace& face) { return kt::boardOf ({ &face }, 1.0f); };

    // Each state is painted as it is set, then the boards are compared together.
    std::vector<std::pair<juce::String, std::function<void()>>> states {
        { "tuner-needle", [&] { track->cents = 1.5f; } },
        { "tuner-needle-sharp", [&] { track->cents = 14.0f; } },
        { "tuner-hum", [&] { track->humMainsHz = 50; } },
        { "tuner-off", [&] {
             track->humMainsHz = 0;
             inTune.on = false;
         } },
        { "tuner-strobe", [&] {
             inTune.on = true;
             readout->strobeActive = true;
             readout->note = 28;
             for (auto& band : readout->bands)
             {
                 band.level = 1.0f;
                 band.displayPhase = 0.3;
             }
         } },
    };
    juce::ignoreUnused (paintOf);
    for (auto& [name, set] : states)
    {
        set();
        expectBoards (name, { &inTune });
    }

    analysis->stringCount = 4;
    analysis->midiNotes = { 28, 33, 38, 43, 47, 52 };
    analysis->result.count = 4;
    analysis->result.readings[0] = { 2, 1.0f };
    analysis->result.readings[1] = { 2, -12.0f };
    analysis->result.readings[2] = { 3, 140.0f };
    analysis->result.readings[3] = { 1, 0.0f };
    face::TunerFace strings (*track, *readout, *analysis, poly);
    strings.setSize (420, 30);
    expectBoards ("tuner-poly", { &strings });
}

TEST (FaceWidgetImages, sheetWithItsPanelAndNameTags)
{
    face::Sheet sheet;
    sheet.setSize (220, 140);
    auto panel = std::make_unique<juce::Component>();
    panel->setSize (120, 60);
    sheet.setContent (std::move (panel));
    juce::Component stage;
    stage.setSize (220, 60);
    face::NameTag tag, cut;
    stage.addChildComponent (tag);
    stage.addChildComponent (cut);
    tag.setText ("drive  7.5", { 80.0f, 20.0f });
    cut.setText ("a caption too long for its place", { 200.0f, 40.0f });
    tag.toFront (false);
    expectBoards ("sheet-nametag", { &sheet, &stage });
}

TEST (FaceWidgetImages, learnGlassRecordingAndShowingItsResult)
{
    kt::GateParameters host;
    std::atomic<float> level { -90.0f };
    HumAnalysis hum;
    GateLearner gate (host.state, level);
    HumLearner humLearner (editions::cindralBass(), hum, level);
    face::LearnGlass glass (gate, humLearner);
    glass.setSize (360, 120);
    glass.inset = { 10.0f, 4.0f };
    gate.start();
    for (int i = 0; i < 50; ++i)
    {
        level = -60.0f + 25.0f * std::sin (static_cast<float> (i) * 0.4f);
        gate.tick();
    }
    const auto recording = kt::boardOf ({ &glass }, 1.0f);
    const auto recordingSharp = kt::boardOf ({ &glass }, 2.0f);
    for (int i = 0; i < 40; ++i)
        gate.tick();
    ASSERT_FALSE (glass.resultText.isEmpty());
    EXPECT_TRUE (kt::matchesGoldenImage (recording, kt::faceGolden ("learnglass-recording-1x.png")));
    EXPECT_TRUE (kt::matchesGoldenImage (recordingSharp, kt::faceGolden ("learnglass-recording-2x.png")));
    expectBoards ("learnglass-result", { &glass });
}

TEST (FaceWidgetImages, editionWidgets)
{
    const auto ink = goldenInk();
    cindral::Readout readout, squeezedReadout;
    for (auto* r : { &readout, &squeezedReadout })
    {
        r->ink = ink;
        r->colour = ink.value;
        r->height = 21.2265625f;
        r->text = "12";
        r->setSize (80, 30);
    }
    squeezedReadout.text = "A LONG CABINET NAME";

    cindral::GrColumn column ({}), pill ({});
    column.setSize (12, 80);
    column.value = -12.0f;
    pill.pill = true;
    pill.setSize (90, 14);
    pill.value = -18.0f;

    cindral::ChannelLever lever (ink, { "CLEAN", "CRUNCH", "DRIVE" }, { 20.0f, 60.0f, 100.0f },
                                 { { 110.0f, 20.0f }, { 110.0f, 60.0f }, { 110.0f, 100.0f } }, 30.0f, {});
    lever.setSize (160, 120);
    lever.position = 1.0f;
    lever.place = 1;

    cindral::SlideSwitch two, three;
    for (auto* s : { &two, &three })
    {
        s->setSize (260, 36);
        s->track = { 110.0f, 6.0f, 60.0f, 24.0f };
        s->ink = ink;
        s->height = 19.59375f;
        s->labelWidth = 36.0f;
        s->titleWidth = 60.0f;
        s->leftWord = "LO";
        s->rightWord = "HIGHEST";
    }
    two.title = "BRIGHT";
    two.position = 1;
    three.positions = 3;
    three.position = 1;

    cindral::CabinetScreen screen (ink, &testCapArt());
    screen.onGear = [] {};
    screen.count = 5;
    screen.setSize (240, 34);
    screen.fader.value = 0.75f;
    expectBoards ("edition-widgets", { &readout, &squeezedReadout, &column, &pill, &lever, &two, &three, &screen });
}
