#include "faceplate/EqSection.h"

#include "AllocationCounter.h"
#include "ComponentImage.h"
#include "FaceplateTestProcessor.h"
#include "GestureRecorder.h"
#include "GoldenImage.h"
#include "LetteringRecorder.h"
#include "MenuCatcher.h"
#include "SyntheticInput.h"
#include "WidgetEvents.h"
#include "faceplate/BlockFrame.h"
#include "processor/AmpProcessor.h"
#include "processor/RenderChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kestruneamp;
using kestrune::testing::chainProduct;
using kestrune::testing::pressEvent;
using kestrune::testing::setPlain;

namespace
{
// An EQ section on a processor of the chain kind, put on a block frame in its standard, with the
// curve at 400 x 200.
struct SectionFixture
{
    explicit SectionFixture (std::int32_t chainKind = 0) : processor (chainProduct (chainKind))
    {
        eq.setStandard (chainKind == 1 ? 1 : 0, frame);
        frame.setSize (600, 400);
        eq.curve.setBounds (0, 0, 400, 200);
        eq.layout ({ 0, 300, 420, 72 });
    }

    double value (const char* id) const
    {
        auto* p = processor.parameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    juce::Point<float> handlePoint (int h) const
    {
        const auto& handle = eq.curve.handles.getReference (h);
        return { eq.curve.xOf (handle.hz), eq.curve.yOf (handle.db) };
    }

    AmpProcessor processor;
    RenderChain::Published& published = processor.renderChain().published();
    EqSection eq { processor.parameters(), &processor.workspace(), published.spectrumTaps[RenderChain::ampOutTap],
                   published.spectrumTaps[RenderChain::ampBeforeEqTap], [] { return 48000.0; } };
    BlockFrame frame { "AMP", 0 };
};

juce::MouseWheelDetails wheelBy (float deltaY)
{
    juce::MouseWheelDetails w {};
    w.deltaY = deltaY;
    return w;
}

std::vector<juce::String> knobNames (const EqSection& eq)
{
    std::vector<juce::String> names;
    for (const auto& k : eq.knobs)
        names.push_back (k->name);
    return names;
}
} // namespace

TEST (EqSection, universalStandardShowsFourKnobsAndSevenHandlesThatFollowTheirSwitches)
{
    SectionFixture f;
    EXPECT_EQ (knobNames (f.eq), (std::vector<juce::String> { "LO", "L MID", "H MID", "HI" }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (f.eq.knobs[static_cast<std::size_t> (i)]->getBounds(), juce::Rectangle<int> (105 * i, 300, 105, 72));

    const auto enabled = [&f] {
        std::string s;
        for (const auto& h : f.eq.curve.handles)
            s += h.enabled ? '1' : '0';
        return s;
    };
    EXPECT_EQ (enabled(), "1110100");
    setPlain (f.processor, "preamp_eq_b3_on", 1.0f);
    setPlain (f.processor, "preamp_eq_hpf_on", 1.0f);
    EXPECT_EQ (enabled(), "1111110");
    setPlain (f.processor, "preamp_eq_lpf_on", 1.0f);
    setPlain (f.processor, "preamp_eq_b3_on", 0.0f);
    EXPECT_EQ (enabled(), "1110111");
    EXPECT_EQ (f.eq.curve.handles[5].kind, EqCurve::filter);
    EXPECT_EQ (f.eq.curve.handles[0].kind, EqCurve::free);
}

TEST (EqSection, redesignsTheCurveBankOnlyWhenTheSpecChanged)
{
    SectionFixture f;
    const int designs = f.eq.curveDesignCount();
    f.eq.refreshCurve();
    f.eq.timerCallback();
    setPlain (f.processor, "preamp_eq_lo_db", 0.0f); // unchanged
    EXPECT_EQ (f.eq.curveDesignCount(), designs);

    f.eq.knobs[0]->setValue (6.0, juce::sendNotificationSync);
    EXPECT_NEAR (f.value ("preamp_eq_lo_db"), 6.0, 1e-4);
    EXPECT_EQ (f.eq.curveDesignCount(), designs + 1) << "the knob, its attachment and the curve refresh agree";
    EXPECT_NEAR (f.eq.curve.response (30.0), f.eq.curveEq.responseDb (30.0), 1e-12);
    EXPECT_GT (f.eq.curve.response (30.0), 5.0);
}

TEST (EqSection, doubleClicksAddBandThreeOnEmptyCurveAndRemoveItOnItsHandle)
{
    SectionFixture f;
    setPlain (f.processor, "preamp_eq_b1_hz", 400.0f); // handle 1 away from 1 kHz
    kestrune::testing::GestureRecorder recorder (f.processor);
    const juce::Point<float> empty (f.eq.curve.xOf (1000.0), f.eq.curve.yOf (12.0));
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    f.eq.curve.mouseDoubleClick (pressEvent (f.eq.curve, empty, empty, left, 2));
    EXPECT_NEAR (f.value ("preamp_eq_b3_hz"), 1000.0, 0.05);
    EXPECT_EQ (f.value ("preamp_eq_b3_on"), 1.0);
    EXPECT_EQ (recorder.events.front(), "begin preamp_eq_b3_hz");
    EXPECT_EQ (recorder.events.back(), "end preamp_eq_b3_on");
    EXPECT_TRUE (f.eq.curve.handles[3].enabled);

    const auto onHandle1 = f.handlePoint (1);
    f.eq.curve.mouseDoubleClick (pressEvent (f.eq.curve, onHandle1, onHandle1, left, 2));
    EXPECT_EQ (f.value ("preamp_eq_b3_on"), 1.0) << "other handles do nothing";

    const auto onHandle3 = f.handlePoint (3);
    f.eq.curve.mouseDoubleClick (pressEvent (f.eq.curve, onHandle3, onHandle3, left, 2));
    EXPECT_EQ (f.value ("preamp_eq_b3_on"), 0.0);
    EXPECT_FALSE (f.eq.curve.handles[3].enabled);

    f.eq.deviceResponse = [] (double) { return 0.0; };
    f.eq.curve.mouseDoubleClick (pressEvent (f.eq.curve, empty, empty, left, 2));
    EXPECT_EQ (f.value ("preamp_eq_b3_on"), 0.0) << "ignored under the device's response";
}

TEST (EqSection, theWheelScalesQAndStepsSlopesWithinTheList)
{
    SectionFixture f;
    setPlain (f.processor, "preamp_eq_b1_hz", 400.0f);
    f.eq.curve.mouseWheelMove (kestrune::testing::mouseEventAt (f.eq.curve, f.handlePoint (1)), wheelBy (0.25f));
    EXPECT_NEAR (f.value ("preamp_eq_b1_q"), 1.6, 1e-4);

    setPlain (f.processor, "preamp_eq_hpf_on", 1.0f);
    const auto filter = f.handlePoint (5);
    f.eq.curve.mouseWheelMove (kestrune::testing::mouseEventAt (f.eq.curve, filter), wheelBy (0.1f));
    EXPECT_EQ (f.eq.curveEq.spec().hpfSlope, 18);

    setPlain (f.processor, "preamp_eq_hpf_slope", 4.0f);
    kestrune::testing::GestureRecorder recorder (f.processor);
    f.eq.curve.mouseWheelMove (kestrune::testing::mouseEventAt (f.eq.curve, filter), wheelBy (0.1f));
    EXPECT_EQ (f.eq.curveEq.spec().hpfSlope, 48);
    EXPECT_TRUE (recorder.events.empty()) << "nothing is sent for an unchanged value";
}

TEST (EqSection, draggingAHandleWritesItsKnobWithinFifteenDecibelsAsOneUndoStep)
{
    SectionFixture f;
    kestrune::testing::GestureRecorder recorder (f.processor);
    const auto steps = f.processor.workspace().activeHistory().undoSteps.size();
    const auto from = f.handlePoint (0);
    kestrune::testing::pressDragRelease (f.eq.curve, from, { from.x + 30.0f, -80.0f });
    EXPECT_NEAR (f.value ("preamp_eq_lo_db"), 15.0, 1e-4);
    EXPECT_NEAR (f.eq.knobs[0]->getValue(), 15.0, 1e-4);
    EXPECT_GT (f.value ("preamp_eq_lo_hz"), 100.0);
    EXPECT_EQ (recorder.events.front(), "begin preamp_eq_lo_hz");
    EXPECT_EQ (recorder.events.back(), "end preamp_eq_lo_hz");
    const auto& undo = f.processor.workspace().activeHistory().undoSteps;
    ASSERT_EQ (undo.size(), steps + 1);
    EXPECT_EQ (undo.back().label, "EQ band");
}

TEST (EqSection, knobTextsTellGainsWithOneDecimalAndDeviceControlsFromZeroToTen)
{
    struct Case
    {
        double value;
        const char* text;
    };
    for (const auto& c : { Case { 3.46, "+3.5" }, Case { 0.0, "0.0" }, Case { -2.0, "-2.0" }, Case { -0.04, "0.0" } })
        EXPECT_EQ (EqSection::gainText (c.value), c.text) << c.value;

    SectionFixture f;
    EXPECT_EQ (f.eq.knobs[0]->textForValue (3.46), "+3.5");
    f.eq.buildBands ({ EqSection::Band { "GAIN", 0xff5ec8ff, "preamp_meas1", 0, false, 0.0, {} } });
    auto& device = *f.eq.knobs[0];
    EXPECT_EQ (device.textForValue (0.55), "5.5");
    device.valueField.setText ("7.3x", juce::dontSendNotification);
    device.takeTypedEntry();
    EXPECT_NEAR (f.value ("preamp_meas1"), 0.73, 1e-3);
    EXPECT_TRUE (device.getTooltip().endsWith ("the device's own control, as captured, 0 to 10"));
}

TEST (EqSection, aDevicePairSharesOneSlotWithItsNameAboveANarrowKnobAndAFader)
{
    SectionFixture f;
    const auto device = [] (const char* name, const char* id) {
        return EqSection::Band { name, 0xff62d2a2, id, 0, false, 0.0, {} };
    };
    auto second = device ("FREQ", "preamp_meas4");
    second.format = [] (double v) { return juce::String (static_cast<int> (std::lround (100.0 + 900.0 * v))) + " HZ"; };
    f.eq.buildBands ({ device ("BASS", "preamp_meas1"), device ("TREBLE", "preamp_meas2"), device ("MID", "preamp_meas3"), second });
    f.eq.knobs[3]->setValue (0.5, juce::sendNotificationSync);
    f.eq.layout ({ 0, 300, 420, 72 });

    EXPECT_EQ (f.eq.knobs[0]->getBounds(), juce::Rectangle<int> (0, 300, 140, 72));
    EXPECT_EQ (f.eq.knobs[1]->getBounds(), juce::Rectangle<int> (140, 300, 140, 72));
    const auto first = f.eq.knobs[2]->getBounds();
    const auto fader = f.eq.knobs[3]->getBounds();
    EXPECT_EQ (fader.getWidth(), 46);
    EXPECT_EQ (fader.getX(), first.getRight() + 4);
    EXPECT_GE (first.getX(), 280);
    EXPECT_LE (fader.getRight(), 420);
    EXPECT_TRUE (f.eq.knobs[3]->fader);
    EXPECT_TRUE (f.eq.knobs[2]->name.isEmpty());
    EXPECT_TRUE (f.eq.pairName.isVisible());
    EXPECT_EQ (f.eq.pairName.text, "MID 550 HZ");
}

TEST (EqSection, resetSetsTheTwentyDefaultsThenRunsTheHostsHook)
{
    SectionFixture f;
    for (const char* id : { "preamp_eq_hpf_on", "preamp_eq_lo_db", "preamp_eq_b3_q", "preamp_eq_lpf_slope" })
        setPlain (f.processor, id, 1.0f);
    double loDbAtHook = -1.0;
    f.eq.afterReset = [&] { loDbAtHook = f.value ("preamp_eq_lo_db"); };

    kestrune::testing::MenuCatcher menus;
    f.eq.curve.mouseDown (pressEvent (f.eq.curve, { 50.0f, 50.0f }, { 50.0f, 50.0f },
                                      juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (kestrune::testing::menuLines (menus.last().menu), (std::vector<std::string> { "RESET #100" }));
    menus.last().choose (100);

    int atDefault = 0;
    for (auto* p : f.processor.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p);
            r != nullptr && r->getParameterID().startsWith ("preamp_eq_") && r->getParameterID() != "preamp_eq_mode")
        {
            EXPECT_EQ (r->getValue(), r->getDefaultValue()) << r->getParameterID();
            ++atDefault;
        }
    EXPECT_EQ (atDefault, 20);
    EXPECT_EQ (loDbAtHook, 0.0) << "the hook runs after the reset";

    int hooked = 0;
    f.eq.menuHook = [&] (juce::Point<int>) { ++hooked; };
    kestrune::testing::rightClick (f.eq.curve, { 50.0f, 50.0f });
    EXPECT_EQ (hooked, 1);
    EXPECT_EQ (menus.shown.size(), 1u);
}

TEST (EqSection, theDevicesResponseHidesTheToneHandlesAndShowsItsMarkers)
{
    SectionFixture f;
    setPlain (f.processor, "preamp_eq_hpf_on", 1.0f);
    f.eq.deviceResponse = [] (double hz) { return hz > 1000.0 ? 4.0 : 0.0; };
    f.eq.buildBands ({ EqSection::Band { "BASS", 0xff5ec8ff, "preamp_meas1", 0, false, 120.0, {} },
                       EqSection::Band { "MID", 0xff62d2a2, "preamp_meas2", 0, false, 0.0, {} } });
    f.eq.refreshCurve();
    for (int h = 0; h <= 4; ++h)
        EXPECT_FALSE (f.eq.curve.handles[h].enabled) << h;
    EXPECT_TRUE (f.eq.curve.handles[5].enabled);
    ASSERT_EQ (f.eq.curve.markers.size(), 1);
    EXPECT_EQ (f.eq.curve.markers[0].hz, 120.0);
    EXPECT_NEAR (f.eq.curve.response (4000.0), f.eq.curveEq.nativeResponseDb (4000.0) + 4.0, 1e-12);

    f.eq.deviceResponse = nullptr;
    f.eq.refreshCurve();
    EXPECT_TRUE (f.eq.curve.markers.isEmpty());
    EXPECT_TRUE (f.eq.curve.handles[0].enabled);
}

TEST (EqSection, bassStandardDrawsTheStringCountsCutAndKeepsThreeGainBands)
{
    SectionFixture f (1);
    EXPECT_EQ (knobNames (f.eq), (std::vector<juce::String> { "BASS", "MIDDLE", "TREBLE" }));
    setPlain (f.processor, "preamp_eq_hpf_slope", 4.0f);
    setPlain (f.processor, "bass_hpf", 1.0f);
    setPlain (f.processor, "bass_hpf_on", 1.0f);
    EXPECT_EQ (f.eq.hpfSlope.getText(), "4 STR");
    EXPECT_EQ (f.eq.strSwitch.index, 0);
    const auto& spec = f.eq.curveEq.spec();
    EXPECT_TRUE (spec.hpfOn);
    EXPECT_NEAR (spec.hpfHz, f.value ("bass_hpf_hz_4"), 1e-9);
    EXPECT_EQ (spec.hpfSlope, 12);
    EXPECT_FALSE (f.eq.curve.handles[5].enabled) << "the cuts show only in the response";
    EXPECT_EQ (f.eq.curve.handles[0].kind, EqCurve::gainOnly);
    EXPECT_FALSE (f.eq.curve.handles[2].enabled);

    setPlain (f.processor, "bass_lpf", 1.0f);
    EXPECT_EQ (f.eq.lpfSlope.getText(), "SLAP");
    EXPECT_EQ (f.eq.stylSwitch.index, 1);

    // MIDDLE dragged below 200 Hz stops there; TREBLE's gain goes to the third knob.
    f.eq.curve.onMove (1, 150.0, 2.0);
    EXPECT_NEAR (f.value ("preamp_eq_b1_hz"), 200.0, 0.05);
    f.eq.curve.onMove (4, f.eq.curve.handles[4].hz, -3.0);
    EXPECT_NEAR (f.value ("preamp_eq_hi_db"), -3.0, 1e-4);
}

TEST (EqSection, theStringSwitchTurnsTheCutOnFirstAndItsMenusOpenAtTheSelectorAndTheSwitch)
{
    SectionFixture f (1);
    setPlain (f.processor, "bass_hpf", 1.0f);
    setPlain (f.processor, "bass_hpf_on", 0.0f);
    kestrune::testing::GestureRecorder recorder (f.processor);
    f.eq.strSwitch.onChange (1); // "5"
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin bass_hpf_on", "bass_hpf_on=1.00", "end bass_hpf_on",
                                                            "begin bass_hpf", "bass_hpf=0.00", "end bass_hpf" }));
    EXPECT_EQ (f.eq.hpfSlope.getText(), "5 STR");
    EXPECT_EQ (f.eq.strSwitch.index, 1);

    kestrune::testing::MenuCatcher menus;
    f.eq.hpfSlope.setBounds (0, 210, 60, 20);
    f.eq.hpfSlope.mouseDown (kestrune::testing::mouseEventAt (f.eq.hpfSlope, { 10.0f, 10.0f }));
    f.eq.strSwitch.onPopup();
    ASSERT_EQ (menus.shown.size(), 2u);
    for (auto& shown : menus.shown)
    {
        const auto lines = kestrune::testing::menuLines (shown.menu);
        ASSERT_GE (lines.size(), 4u);
        EXPECT_EQ (lines[0].rfind ("ON #", 0), 0u) << lines[0];
        EXPECT_EQ (lines[1], "---");
        EXPECT_NE (std::find_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.find ("STR") != std::string::npos; }),
                   lines.end());
    }
    EXPECT_EQ (menus.shown[0].options.getTargetComponent(), &f.eq.hpfSlope);
    EXPECT_EQ (menus.shown[1].options.getTargetComponent(), &f.eq.strSwitch);
}

TEST (EqSection, aSlopeWordTooWideForItsSelectorRunsOutLeftWholeAndTheChevronKeepsItsPlace)
{
    // Where a selector paints its word's glyphs and its chevron, in its parent's coordinates.
    struct Painted
    {
        juce::Rectangle<float> word, chevron;
    };
    const auto painted = [] (EqSection::SlopeCombo& slope) {
        const auto room = slope.getLocalBounds().toFloat().expanded (200.0f);
        kestrune::testing::LetteringRecorder recorder (room);
        recorder.startPainting (&slope, {}, room);
        juce::Graphics g (recorder);
        slope.paint (g);
        Painted p;
        for (const auto& glyph : recorder.glyphs)
            p.word = p.word.isEmpty() ? glyph.ink : p.word.getUnion (glyph.ink);
        for (const auto& mark : recorder.marks)
            p.chevron = p.chevron.isEmpty() ? mark.ink : p.chevron.getUnion (mark.ink);
        const auto at = slope.getPosition().toFloat();
        return Painted { p.word + at, p.chevron + at };
    };

    // The bass standard's words: "4 STR"/"5 STR" on the high-pass selector, "SLAP"/"FINGERS" on the
    // low-pass one; each placed in a slot that holds it and in one too narrow for it.
    struct Case
    {
        const char* parameter;
        int width;
        bool runsOut; // the first word
    };
    for (const auto& c : { Case { "bass_hpf", 120, false }, Case { "bass_hpf", 30, true }, Case { "bass_lpf", 140, false },
                           Case { "bass_lpf", 40, true } })
    {
        SectionFixture f (1);
        auto& slope = juce::String (c.parameter) == "bass_hpf" ? f.eq.hpfSlope : f.eq.lpfSlope;
        setPlain (f.processor, c.parameter, 0.0f);
        const juce::Rectangle<int> place (300, 340, c.width, 18);
        slope.place (place);
        // The word changes under the selector (the other string count or playing style).
        for (const bool changed : { false, true })
        {
            if (changed)
            {
                setPlain (f.processor, c.parameter, 1.0f);
                f.eq.refreshCurve();
            }
            SCOPED_TRACE ((slope.getText() + " in " + juce::String (c.width) + " px" + (changed ? ", changed" : "")).toStdString());
            const auto p = painted (slope);
            const auto given = place.toFloat();
            ASSERT_FALSE (p.word.isEmpty());
            EXPECT_GE (p.chevron.getX(), given.getRight() - 13.0f) << "the chevron left the end of its place";
            EXPECT_LE (p.chevron.getRight(), given.getRight());
            EXPECT_LE (p.word.getRight(), p.chevron.getX()) << "the word runs into the chevron";
            EXPECT_TRUE (slope.getBounds().toFloat().contains (p.word)) << "the selector's bounds cut its word";
            const bool runsOut = p.word.getX() < given.getX();
            if (! changed)
            {
                EXPECT_EQ (runsOut, c.runsOut) << "the case's word and width";
            }
            if (! runsOut)
            {
                EXPECT_NEAR (p.word.getCentreX(), given.getX() + (given.getWidth() - 11.0f) / 2.0f, 1.5f)
                    << "a word that fits is centred left of the chevron";
            }
        }
    }
}

TEST (EqSection, itsTimerFeedsTheSpectraFromTheAmpTapsAndTheCurveDrawsThemUnderTheResponse)
{
    SectionFixture f;
    auto& out = f.published.spectrumTaps[RenderChain::ampOutTap];
    auto& beforeEq = f.published.spectrumTaps[RenderChain::ampBeforeEqTap];
    std::vector<float> sine (2048);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * static_cast<double> (i) / 48000.0));
    std::atomic<bool> show { false };
    f.eq.showSpectrum = &show;
    const auto without = kestrune::testing::paintComponent (f.eq.curve);
    for (int tick = 0; tick < 12; ++tick)
    {
        out.feed (sine.data(), 2048);
        out.publish (11, 48000.0);
        beforeEq.feedSilence (2048);
        beforeEq.publish (11, 48000.0);
        kestrune::testing::ScopedAllocationCounter counter;
        f.eq.timerCallback();
        if (kestrune::testing::allocationCountingWorks())
        {
            EXPECT_EQ (counter.count(), 0) << "the timer allocates nothing";
        }
    }
    const auto bin = static_cast<std::size_t> (std::lround (1000.0 * 2048.0 / 48000.0));
    EXPECT_GT (f.eq.spectrumA.smoothed[bin], -20.0f);
    EXPECT_LT (f.eq.spectrumB.smoothed[bin], -100.0f);
    EXPECT_EQ (kestrune::testing::differingPixels (kestrune::testing::paintComponent (f.eq.curve), without, 0), 0)
        << "show-spectra off draws no spectra";
    show = true;
    const auto with = kestrune::testing::paintComponent (f.eq.curve);
    const int x = static_cast<int> (f.eq.curve.xOf (1000.0));
    int changed = 0;
    for (int y = 10; y < 190; ++y)
        changed += with.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 20);
}

TEST (EqSection, paintsLikeItsGoldenImage)
{
    SectionFixture f;
    setPlain (f.processor, "preamp_eq_lo_db", 6.0f);
    setPlain (f.processor, "preamp_eq_b2_db", -4.5f);
    setPlain (f.processor, "preamp_eq_hpf_on", 1.0f);
    setPlain (f.processor, "preamp_eq_b3_on", 1.0f);
    setPlain (f.processor, "preamp_eq_b3_db", 8.0f);
    f.frame.setSize (560, 340);
    f.eq.curve.setBounds (12, 24, 536, 200);
    f.eq.layout ({ 12, 240, 400, 80 });
    f.eq.hpfSwitch.setBounds (420, 240, 40, 20);
    f.eq.hpfLabel.setBounds (464, 240, 40, 20);
    f.eq.hpfSlope.setBounds (500, 240, 56, 20);
    f.eq.lpfSwitch.setBounds (420, 280, 40, 20);
    f.eq.lpfLabel.setBounds (464, 280, 40, 20);
    f.eq.lpfSlope.setBounds (500, 280, 56, 20);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (f.frame),
                                                        juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("eq-section.png")));
}
