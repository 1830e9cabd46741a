#include "QuorEditorFixture.h"

#include "MenuCatcher.h"
#include "SeatFinder.h"
#include "SyntheticInput.h"

#include "editions/b/Art.h"
#include "editions/b/Cabin.h"
#include "face/EditionArt.h"
#include "editions/b/QuorFace.h"
#include "processor/AmpProcessor.h"
#include "tables/SettingsKeys.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::quor::QuorRig;
using kestrune::testing::quor::settings;
using kestrune::testing::quor::toneKnobs;

namespace
{
void setPlain (AmpProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float plainOf (AmpProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

void setBypass (AmpProcessor& processor, bool on)
{
    processor.bypass().setValueNotifyingHost (on ? 1.0f : 0.0f);
}

quor::QuorEditor::Spot& spotNamed (quor::QuorEditor& editor, const juce::String& id)
{
    for (auto& spot : editor.spots)
        if (spot->getComponentID() == id)
            return *spot;
    throw std::runtime_error ("no spot " + id.toStdString());
}

// The window menu's item of that text, run as the user would choose it.
void choose (quor::QuorEditor& editor, const juce::String& text)
{
    juce::PopupMenu menu;
    editor.addWindowSections (menu);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
        {
            it.getItem().action();
            return;
        }
    FAIL() << "no item " << text;
}

std::vector<std::string> windowMenu (quor::QuorEditor& editor)
{
    juce::PopupMenu menu;
    editor.addWindowSections (menu);
    return kestrune::testing::menuLines (menu);
}
} // namespace

//==============================================================================
// Opening.

TEST (QuorEditor, opensInTheStoredLandscapeAtTheStoredFrameRateAndLeavesNoUndoStep)
{
    struct Case
    {
        const char* word;
        juce::var fps;
        int mode;
        int rate;
    };
    for (const auto& c : { Case { "1993", 59, 1, 30 }, Case { "still", 60, 2, 60 }, Case { "World", 120, 0, 60 },
                           Case { "1993", 1.0e12, 1, 60 }, Case { "World", "thirty", 0, 60 } })
    {
        SCOPED_TRACE (c.word);
        settings().set (quor::landscape, c.word);
        settings().set (quor::landscapeFps, c.fps);
        QuorRig rig;
        EXPECT_EQ (rig->windscreen->mode(), c.mode);
        EXPECT_EQ (rig->windscreen->targetFramesPerSecond(), c.rate);
        EXPECT_NE (rig->drive, nullptr);

        auto& workspace = rig.processor->workspace();
        for (int i = 0; i < 13; ++i)
            workspace.tick();
        EXPECT_TRUE (workspace.activeHistory().undoSteps.empty());
    }
}

TEST (QuorEditor, fitsTheGlassIntoTheWindowAsTheConsoleFitsTheFace)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> glass;
    };
    for (const auto& c : { Case { 836, 470, { 0, 0, 836, 470 } }, Case { 2000, 941, { 164, 0, 1672, 941 } },
                           Case { 1024, 576, { 0, 0, 1024, 576 } }, Case { 1672, 1100, { 0, 80, 1672, 941 } } })
        EXPECT_EQ (quor::glassViewportFor (c.width, c.height), c.glass) << c.width << " x " << c.height;

    QuorRig rig;
    rig->setSize (1200, 700);
    const std::array<int, 4> published { rig->glassViewport[0].load(), rig->glassViewport[1].load(), rig->glassViewport[2].load(),
                                         rig->glassViewport[3].load() };
    const auto expected = quor::glassViewportFor (1200, 700);
    EXPECT_EQ (published, (std::array<int, 4> { expected.getX(), expected.getY(), expected.getWidth(), expected.getHeight() }));
}

TEST (QuorEditor, theHiddenCabinetLegendHoldsTheCabinetChoosersPlaceForTheExport)
{
    QuorRig rig;
    // The web export writes the places' "sliderNames": the third is the cabinet's.
    EXPECT_EQ (rig->places.sliderNames[2], juce::Rectangle<float> (1232.0f, 792.0f, 244.0f, 38.0f));
    EXPECT_EQ (rig->cabLegend.getBounds(), juce::Rectangle<int> (1232, 792, 244, 38));
    EXPECT_FALSE (rig->cabLegend.isVisible());
}

TEST (QuorEditor, showsTheWorldsGlowInSixtyFourthsAndNoneOutsideTheLiveView)
{
    for (const auto& [world, shown] : { std::pair { 0.5078f, 0.5f }, std::pair { 1.7f, 1.0f }, std::pair { -0.3f, 0.0f },
                                        std::pair { 0.0078f, 0.0f }, std::pair { 0.0079f, 1.0f / 64.0f } })
        EXPECT_EQ (quor::dashboardGlow (world), shown) << world;

    QuorRig rig;
    for (const int mode : { 1, 2 })
    {
        rig->windscreen->chooseMode (mode);
        rig->glowLevel = 0.25f; // a level left from the live view
        rig->glow();
        EXPECT_EQ (rig->glowLevel, 0.0f) << mode;
        EXPECT_EQ (rig->cabin().glow, 0.0f) << mode;
    }
}

//==============================================================================
// Controls.

// Over both shipped dashboards, by day and by night, every control stands in its seat; the gate's
// and the limiter's lamps stand on the plates the amp picture draws.
TEST (QuorEditor, everyControlStandsInItsSeatOfTheShippedArt)
{
    kestrune::testing::quor::QuorRig rig;
    const std::array<juce::Image, 2> dashboards { quor::artImages()[0], face::loadArt ("QuorvaleBass", "dashboard_dark.webp", "QUOR_ART_DIR") };
    for (const auto& dashboard : dashboards)
    {
        ASSERT_TRUE (dashboard.isValid());
        const auto checks = kestrune::testing::checkSeats (rig->face, dashboard, [&rig] (juce::Component& c) {
            return &c == rig->lamps[2].get() || &c == rig->lamps[3].get();
        });
        EXPECT_GE (checks.size(), 28u);
        for (const auto& check : checks)
        {
            ASSERT_TRUE (check.seat) << check.control;
            EXPECT_LE (check.seat->getDistanceFrom (check.centre), 2.0f) << check.control << " seat " << check.seat->toString();
        }
        EXPECT_EQ (kestrune::testing::ringsOutsideTheirSeats (rig->face, checks), std::vector<juce::String>());
    }
}

TEST (QuorControls, theColumnFadersFollowTheirParametersAndCaptionTheirValues)
{
    QuorRig rig;
    struct Case
    {
        face::ColumnFader& fader;
        const char* id;
        float value;
        float travel;
        const char* caption;
    };
    for (const auto& c : { Case { rig->compFader, "comp_threshold", -24.0f, 0.5f, "COMPRESSOR  -24 dB" },
                           Case { rig->reverbFader, "reverb_mix", 35.0f, 0.35f, "REVERB  35%" },
                           Case { rig->octaveFader, "octave", 0.125f, 0.125f, "OCTAVE  12%" },
                           Case { rig->blendFader, "amp_blend_wet", 0.5f, 0.5f, "BLEND  50%" } })
    {
        SCOPED_TRACE (c.id);
        setPlain (*rig.processor, c.id, c.value);
        EXPECT_NEAR (c.fader.value, c.travel, 1.0e-5f);
        c.fader.onDragStart();
        EXPECT_EQ (rig->nameTag.text, c.caption);
        c.fader.onDragEnd();
        EXPECT_TRUE (rig->nameTag.text.isEmpty());
    }

    rig->compFader.onDragStart();
    rig->compFader.onChange (1.0f);
    rig->compFader.onDragEnd();
    EXPECT_FLOAT_EQ (plainOf (*rig.processor, "comp_threshold"), -48.0f);
    EXPECT_FLOAT_EQ (rig->compFader.defaultValue, rig.processor.defaultOf ("comp_threshold") / -48.0f);
}

TEST (QuorControls, theLeverParksWithTheHostBypassAndItsWordsSelectTheChannels)
{
    QuorRig rig;
    auto& lever = rig->lever;
    ASSERT_EQ (rig.processor.active(), 0);
    EXPECT_EQ (lever.place, 1);

    setBypass (*rig.processor, true); // from the host
    EXPECT_EQ (lever.place, 0);
    EXPECT_TRUE (rig->parked);
    EXPECT_TRUE (rig->windscreen->parked.load());
    EXPECT_EQ (rig.processor.active(), 0);

    setBypass (*rig.processor, false);
    EXPECT_EQ (lever.place, 1);

    setBypass (*rig.processor, true);
    spotNamed (*rig, "sign-FAST").action();
    EXPECT_EQ (rig.processor.active(), 1);
    EXPECT_FALSE (rig.processor->bypass().get());
    EXPECT_EQ (lever.place, 2);

    spotNamed (*rig, "sign-park").action();
    EXPECT_TRUE (rig.processor->bypass().get());
    EXPECT_EQ (rig.processor.active(), 1);
    EXPECT_EQ (lever.place, 0);

    spotNamed (*rig, "sign-SLOW").action();
    EXPECT_EQ (rig.processor.active(), 0);
    EXPECT_FALSE (rig.processor->bypass().get());

    lever.dragging = true; // the user holds it: the host moves nothing
    setBypass (*rig.processor, true);
    EXPECT_EQ (lever.place, 1);
    lever.dragging = false;
}

TEST (QuorControls, aSpotActsOnlyOnAPlainReleaseInsideIt)
{
    QuorRig rig;
    int runs = 0;
    auto& spot = spotNamed (*rig, "sign-FAST");
    spot.action = [&runs] { ++runs; };
    const auto inside = spot.getLocalBounds().getCentre().toFloat();
    const auto mouse = juce::ModifierKeys::leftButtonModifier;
    spot.mouseUp (kestrune::testing::mouseEventAt (spot, { -2.0f, inside.y }, mouse));
    spot.mouseUp (kestrune::testing::mouseEventAt (spot, inside, juce::ModifierKeys (mouse | juce::ModifierKeys::ctrlModifier)));
    spot.mouseUp (kestrune::testing::mouseEventAt (spot, inside, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (runs, 0);
    spot.mouseUp (kestrune::testing::mouseEventAt (spot, inside, mouse));
    EXPECT_EQ (runs, 1);

    EXPECT_EQ (spotNamed (*rig, "sign-BASS").action, nullptr); // a label without an action
    for (const char* id : { "sign-gate", "sign-limiter", "sign-park" })
        EXPECT_NE (spotNamed (*rig, id).action, nullptr) << id;
}

TEST (QuorControls, aRightClickOnAFilterSwitchOpensItsMenuAndALeftClickFlipsIt)
{
    QuorRig rig;
    kestrune::testing::MenuCatcher menus;
    const float before = plainOf (*rig.processor, "bass_hpf");
    const int position = rig->lowCut.position;
    kestrune::testing::rightClick (rig->lowCut, { 20.0f, 10.0f });
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (rig->lowCut.position, position);
    EXPECT_EQ (plainOf (*rig.processor, "bass_hpf"), before);

    kestrune::testing::click (rig->lowCut, { 20.0f, 10.0f });
    EXPECT_NE (rig->lowCut.position, position);
    EXPECT_EQ (plainOf (*rig.processor, "bass_hpf"), static_cast<float> (rig->lowCut.position));
}

// A popup click on a control without a menu of its own does what it does on the face there: the
// window menu where the world shows through, the settings menu on the dashboard; the cabinet's
// caption and chooser open the cabinet menu, the GATE door its own.
TEST (QuorControls, aPopupClickOnAControlWithoutAMenuIsTheFacesAndTheCabinetsOpensTheCabinetMenu)
{
    QuorRig rig;
    auto& editor = *rig;
    kestrune::testing::MenuCatcher menus;
    const auto headersOfLast = [&menus] {
        std::vector<std::string> headers;
        for (const auto& line : kestrune::testing::menuLines (menus.last().menu))
            if (line.front() == '[')
                headers.push_back (line);
        return headers;
    };
    const auto popupOn = [] (juce::Component& c) { kestrune::testing::rightClick (c, c.getLocalBounds().getCentre().toFloat()); };
    const auto face = [&editor] (juce::Component& c) {
        const auto p = c.getBounds().getCentre().toFloat();
        editor.mouseDown (kestrune::testing::mouseEventAt (editor.face, p, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    };
    const std::vector<std::string> windowMenu { "[LANDSCAPE]" };
    const std::vector<std::string> cabinetMenu { "[CABINET]" };

    popupOn (editor.versionLegend); // the version mark over the sky
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (headersOfLast(), windowMenu);
    popupOn (editor.compFader);
    ASSERT_EQ (menus.shown.size(), 2u);
    const auto settingsHeaders = headersOfLast();
    EXPECT_NE (std::find (settingsHeaders.begin(), settingsHeaders.end(), "[INPUT]"), settingsHeaders.end()) << "not the settings menu";
    popupOn (editor.cabinetScreen);
    EXPECT_EQ (headersOfLast(), cabinetMenu);
    face (*editor.cabinetReadout);
    EXPECT_EQ (headersOfLast(), cabinetMenu);
    EXPECT_EQ (menus.shown.size(), 4u);
    popupOn (spotNamed (editor, "sign-gate"));
    EXPECT_EQ (headersOfLast().front(), "[GATE]");
}

TEST (QuorControls, aCabinetCaptionLosesOnlyANumberPrefix)
{
    for (const auto& [caption, shown] : { std::pair { "7: 8x10 STACK", "8x10 STACK" }, std::pair { "12: ", "" },
                                          std::pair { "A7: 8x10", "A7: 8x10" }, std::pair { ": 8x10", ": 8x10" },
                                          std::pair { "OFF", "OFF" } })
        EXPECT_EQ (quor::withoutSlotNumber (caption), shown) << caption;

    QuorRig rig;
    rig.processor.channels().setCabOn (false);
    EXPECT_EQ (rig->cabinetCaption(), "OFF");
    rig->pendingCabinet = 0;
    EXPECT_EQ (rig->cabinetCaption(), quor::withoutSlotNumber (rig->slotName (0)));
    EXPECT_FALSE (rig->cabinetCaption().containsChar (':'));
    EXPECT_TRUE (rig->slotName (-1).isEmpty());
}

TEST (QuorControls, anEmptyRedoKeyIsDimmedAndNeverPressed)
{
    QuorRig rig;
    auto& workspace = rig.processor->workspace();
    setPlain (*rig.processor, "reverb_mix", 80.0f);
    workspace.commitEdit();
    ASSERT_FALSE (workspace.activeHistory().undoSteps.empty());
    ASSERT_TRUE (workspace.activeHistory().redoSteps.empty());

    const auto paintKey = [] (face::PushButton& key, bool pressed) {
        key.pressed = pressed;
        juce::Image image (juce::Image::ARGB, key.getWidth(), key.getHeight(), true);
        juce::Graphics g (image);
        key.painter (g, key.getLocalBounds().toFloat(), pressed, 0.0f);
        return image;
    };
    const auto brightest = [] (const juce::Image& image) {
        float most = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                most = std::max (most, image.getPixelAt (x, y).getBrightness() * image.getPixelAt (x, y).getFloatAlpha());
        return most;
    };
    const auto sameImage = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    auto& undo = *rig->undoKey;
    auto& redo = *rig->redoKey;
    EXPECT_TRUE (sameImage (paintKey (redo, true), paintKey (redo, false))) << "an empty key does not press";
    EXPECT_FALSE (sameImage (paintKey (undo, true), paintKey (undo, false)));
    EXPECT_LT (brightest (paintKey (redo, false)), brightest (paintKey (undo, false)) * 0.8f);
}

//==============================================================================
// Hooks.

TEST (QuorHooks, theDigitKeysOfTheLineupsChannelsMoveTheLever)
{
    QuorRig rig;
    struct Case
    {
        int key;
        bool used;
        int channel;
        int place;
    };
    for (const auto& c : { Case { '2', true, 1, 2 }, Case { '1', true, 0, 1 }, Case { '0', false, 0, 1 }, Case { '3', false, 0, 1 } })
    {
        EXPECT_EQ (rig->keyHook (juce::KeyPress (c.key)), c.used) << static_cast<char> (c.key);
        EXPECT_EQ (rig.processor.active(), c.channel) << static_cast<char> (c.key);
        EXPECT_EQ (rig->lever.place, c.place) << static_cast<char> (c.key);
    }
    rig->lever.dragging = true;
    EXPECT_TRUE (rig->keyHook (juce::KeyPress ('2')));
    EXPECT_EQ (rig.processor.active(), 0);
    rig->lever.dragging = false;
}

TEST (QuorHooks, aShownChannelSetsTheGearWhileTheLeverStaysParked)
{
    QuorRig rig;
    setBypass (*rig.processor, true);
    rig->channelShown (1);
    EXPECT_EQ (rig->lever.place, 0);
    EXPECT_EQ (rig->windscreen->gear.load(), 2);
    rig->channelShown (-1);
    EXPECT_EQ (rig->windscreen->gear.load(), 1);
    rig->channelShown (5);
    EXPECT_EQ (rig->windscreen->gear.load(), 2); // the drive's two gears
}

TEST (QuorHooks, theWindowMenuStoresTheLandscapeTheFrameRateAndTheLight)
{
    settings().set (quor::landscape, "world");
    settings().set (quor::landscapeFps, 60);
    QuorRig rig;
    EXPECT_EQ (windowMenu (*rig), (std::vector<std::string> { "[LANDSCAPE]", "The view #2 ticked", "1993 #3", "Still #4",
                                                              "60 frames a second #5 ticked", "30 frames a second #6", "Lit by the bass #7" }));

    choose (*rig, "30 frames a second");
    EXPECT_EQ (static_cast<int> (settings().get (quor::landscapeFps, 0)), 30);
    EXPECT_EQ (rig->windscreen->targetFramesPerSecond(), 30);
    choose (*rig, "60 frames a second");
    EXPECT_EQ (static_cast<int> (settings().get (quor::landscapeFps, 0)), 60);
    EXPECT_EQ (rig->windscreen->targetFramesPerSecond(), 60);

    auto* lit = rig.processor->preferenceCells().viewLitByGuitar;
    ASSERT_NE (lit, nullptr);
    const bool before = lit->load();
    choose (*rig, "Lit by the bass");
    EXPECT_EQ (lit->load(), ! before);
    EXPECT_EQ (static_cast<bool> (settings().get (prefs::keys::viewLitByGuitar, before)), ! before);
    EXPECT_EQ (rig->windscreen->listening(), ! before);

    choose (*rig, "Still");
    EXPECT_EQ (settings().get (quor::landscape, {}).toString(), "still");
    EXPECT_EQ (windowMenu (*rig), (std::vector<std::string> { "[LANDSCAPE]", "The view #2", "1993 #3", "Still #4 ticked",
                                                              "60 frames a second #5 ticked disabled", "30 frames a second #6 disabled",
                                                              std::string ("Lit by the bass #7") + (before ? "" : " ticked") }));

    rig->windscreen->newOpenGLContextCreated(); // no GL here: the GPU view fails
    ASSERT_TRUE (rig->windscreen->status().failed);
    choose (*rig, "1993");
    EXPECT_EQ (windowMenu (*rig)[1], "The view #2 disabled");
    EXPECT_EQ (rig->windscreen->mode(), 1);
}

TEST (QuorHooks, theToneKnobsBindToTheChannelsTonesByName)
{
    struct Case
    {
        std::initializer_list<const char*> names;
        bool presenceOnly;
        std::array<bool, 4> bound;
    };
    for (const auto& c : { Case { { "PRESENCE", "Bass", "Treble" }, false, { true, true, false, true } },
                           Case { { "Bass", "Middle", "Treble" }, true, { true, true, true, true } },
                           Case { { "presence" }, false, { true, false, false, false } } })
    {
        SCOPED_TRACE (*c.names.begin());
        QuorRig rig (toneKnobs (c.names));
        EXPECT_EQ (rig->presenceOnly, c.presenceOnly);
        EXPECT_EQ (rig->toneBoundIds[0], c.presenceOnly ? juce::String ("quor_presence") : rig.processor.channels().toneParameter (0, 0));
        EXPECT_EQ (rig->presenceParameter, rig.processor->parameter (rig->toneBoundIds[0]));
        for (size_t k = 0; k < 4; ++k)
        {
            auto& knob = *rig->tones[k];
            EXPECT_EQ (knob.isEnabled(), c.bound[k]) << k;
            EXPECT_EQ (knob.getAlpha(), c.bound[k] ? 1.0f : 0.4f) << k;
            EXPECT_EQ (rig->rings[k + 1]->getAlpha(), knob.getAlpha()) << k;
            EXPECT_EQ (rig->toneBindings[k] != nullptr, c.bound[k]) << k;
            if (! c.bound[k])
            {
                EXPECT_EQ (knob.value, 0.5f) << k;
            }
        }

        const auto* kept = rig->toneBindings[1].get();
        rig->bindTones (0);
        EXPECT_EQ (rig->toneBindings[1].get(), kept);
    }
}

TEST (QuorHooks, thePresenceKnobFollowsItsParameterAndTheOthersMoveOnlyTheirOwn)
{
    QuorRig rig (toneKnobs ({ "Bass", "Middle", "Treble" }));
    setPlain (*rig.processor, "quor_presence", 0.75f);
    EXPECT_FLOAT_EQ (rig->tones[0]->value, 0.75f);
    rig->tones[0]->onDragStart();
    rig->tones[0]->onChange (0.25f);
    rig->tones[0]->onDragEnd();
    EXPECT_NEAR (plainOf (*rig.processor, "quor_presence"), 0.25f, 1.0e-3f);

    const auto bassId = rig->toneBoundIds[1];
    ASSERT_TRUE (bassId.isNotEmpty());
    rig->tones[1]->onDragStart();
    rig->tones[1]->onChange (1.0f);
    rig->tones[1]->onDragEnd();
    EXPECT_FLOAT_EQ (rig.processor->parameter (bassId)->getValue(), 1.0f);
    EXPECT_NEAR (plainOf (*rig.processor, "quor_presence"), 0.25f, 1.0e-3f);
}
