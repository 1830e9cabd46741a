#include "face/TunerFace.h"

#include "analysis/TunerAnalysis.h"
#include "analysis/TunerModeState.h"
#include "analysis/TunerReadout.h"
#include "analysis/TunerTrack.h"

#include "ComponentImage.h"
#include "LetteringRecorder.h"
#include "WidgetHarness.h"
#include "chrome/AppFont.h"
#include "face/FaceLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace kt = kestrune::testing;
using kestruneamp::face::TunerFace;

namespace
{
// The processor's tuner records, and a face over them.
struct TunerRecords
{
    TunerRecords()
    {
        face = std::make_unique<TunerFace> (*track, *readout, *analysis, mode);
        face->setBounds (0, 0, 400, 30);
    }

    std::unique_ptr<kestruneamp::TunerTrack> track = std::make_unique<kestruneamp::TunerTrack>();
    std::unique_ptr<kestruneamp::TunerReadout> readout = std::make_unique<kestruneamp::TunerReadout>();
    std::unique_ptr<kestruneamp::TunerAnalysis> analysis = std::make_unique<kestruneamp::TunerAnalysis>();
    kestruneamp::TunerModeState mode;
    std::unique_ptr<TunerFace> face;
};

// The state word's box: at least 64, as wide as "MUTE" and half the lettering's height.
float stateWordBox()
{
    const auto font = kestruneamp::appFont (kestruneamp::face::textHeight13);
    return std::max (64.0f, wendmark::appkit::textWidth (font, "MUTE") + 0.5f * font.getHeight());
}

float pitchOf (int midiNote, float reference = 440.0f)
{
    return reference * std::pow (2.0f, static_cast<float> (midiNote - 69) / 12.0f);
}
} // namespace

TEST (TunerFace, theReferenceDecidesTheNoteAndLowNotesShowNegativeOctaves)
{
    TunerRecords r;
    const struct
    {
        float reference, pitch;
        const char* text;
    } cases[] { { 432.0f, 432.0f, "A4" }, { 440.0f, 432.0f, "A4" }, { 440.0f, pitchOf (0), "C-1" }, { 440.0f, pitchOf (28), "E1" }, { 440.0f, pitchOf (11), "B-1" }, { 415.0f, 440.0f, "A#4" } };
    for (const auto& c : cases)
    {
        r.track->referenceHz = c.reference;
        r.track->pitchHz = c.pitch;
        const auto reading = r.face->reading();
        EXPECT_TRUE (reading.lit);
        EXPECT_EQ (reading.noteText, c.text) << c.reference << " " << c.pitch;
    }

    r.readout->strobeActive = true;
    r.readout->note = 40;
    EXPECT_EQ (r.face->reading().noteText, "E2") << "the strobe's locked note wins";
}

TEST (TunerFace, inTuneWithinTwoAndAHalfCentsThenBlendingToOrangeAtTwentyFive)
{
    TunerRecords r;
    r.track->pitchHz = 440.0f;
    const juce::Colour green (0xff5fc97au), orange (0xffff8a3du);
    const struct
    {
        float cents;
        bool inTune;
        juce::Colour colour;
    } cases[] { { 2.0f, true, green }, { -2.5f, true, green }, { 3.0f, false, green.interpolatedWith (orange, 3.0f / 25.0f) }, { 25.0f, false, orange }, { -70.0f, false, orange } };
    for (const auto& c : cases)
    {
        r.track->cents = c.cents;
        const auto reading = r.face->reading();
        EXPECT_EQ (reading.inTune, c.inTune) << c.cents;
        EXPECT_EQ (reading.needleColour, c.colour) << c.cents;
        EXPECT_EQ (reading.strobeColour, c.colour) << c.cents;
    }
    EXPECT_EQ (r.face->reading().cents, -50.0f) << "positions stop at -50";
}

TEST (TunerFace, mainsHumShowsItsLabelAndFaintIndicators)
{
    TunerRecords r;
    r.track->pitchHz = 100.0f;
    r.track->humMainsHz = 50;
    auto reading = r.face->reading();
    EXPECT_EQ (reading.humLabel, "HUM 50");
    EXPECT_EQ (reading.needleColour.getAlpha(), 102);
    EXPECT_EQ (reading.strobeColour, juce::Colour (0x66b9a6ffu));
    r.face->on = false;
    EXPECT_TRUE (r.face->reading().humLabel.isEmpty()) << "only while the tuner is on";
}

TEST (TunerFace, theStateWordAndTheStringCellsFollowTheSwitches)
{
    TunerRecords r;
    r.track->pitchHz = 440.0f;
    r.analysis->stringCount = 8;
    r.analysis->result.count = 6;
    r.analysis->result.readings[0] = { 2, 1.0f };
    r.analysis->result.readings[1] = { 3, 130.0f };
    auto rows = r.face->stringRows();
    EXPECT_EQ (rows.count, 6) << "more than six strings show six cells";
    EXPECT_TRUE (rows.rows[0].inTune);
    EXPECT_TRUE (rows.rows[1].sharp);

    EXPECT_EQ (r.face->reading().stateWord, "ON");
    r.face->muted = true;
    EXPECT_EQ (r.face->reading().stateWord, "MUTE");
    EXPECT_EQ (r.face->reading().stateColour, juce::Colour (0xffff8a3du));
    r.face->on = false;
    const auto off = r.face->reading();
    EXPECT_EQ (off.stateWord, "OFF");
    EXPECT_EQ (off.stateColour, juce::Colour (0xff9778ffu));
    EXPECT_FALSE (off.lit);
    rows = r.face->stringRows();
    for (int i = 0; i < rows.count; ++i)
        EXPECT_EQ (rows.rows[static_cast<size_t> (i)].state, 0) << i;
    EXPECT_EQ (rows.rows[0].note, r.analysis->midiNotes[0]);

    // Unlit, the note box after the state word's shows its pill.
    const auto image = kt::paintComponent (*r.face);
    const int x = 10 + juce::roundToInt (stateWordBox()) + 10;
    const auto pill = image.getPixelAt (x, 15);
    EXPECT_NEAR (pill.getAlpha(), 0x59, 1);
    EXPECT_NEAR (pill.getRed(), 0xb9, 3);
    EXPECT_EQ (image.getPixelAt (x, 20).getAlpha(), 0);
}

// Whatever the state word, the note or the hum label after it keeps a gap of half the lettering's
// height, and every word fits its box.
TEST (TunerFace, theNoteNeverRunsIntoTheStateWord)
{
    TunerRecords r;
    r.track->pitchHz = pitchOf (1); // "C#-1", the widest note
    for (const bool muted : { false, true })
        for (const int hum : { 0, 50 })
        {
            SCOPED_TRACE (juce::String (muted ? "muted" : "on") + (hum != 0 ? ", hum" : ""));
            r.face->muted = muted;
            r.track->humMainsHz = hum;
            const auto texts = kt::LetteringRecorder::textsOf (*r.face);
            ASSERT_EQ (texts.size(), 2u);
            for (const auto& text : texts)
                EXPECT_LE (kt::LetteringRecorder::widthOf (text), text.box.getWidth() + 0.05f) << text.text;
            const auto gap = texts[1].box.getX() - texts[0].box.getX() - kt::LetteringRecorder::widthOf (texts[0]);
            EXPECT_GE (gap, 0.5f * texts[0].font.getHeight()) << texts[0].text << " " << texts[1].text;
        }
}

TEST (TunerFace, aFaceNarrowerThanTwentyDrawsNothingOutsideItself)
{
    TunerRecords r;
    r.track->pitchHz = 440.0f;
    juce::Component board;
    board.setSize (60, 30);
    r.face->setBounds (20, 0, 15, 30);
    board.addAndMakeVisible (*r.face);
    for (const auto poly : { false, true })
    {
        r.mode.showPoly = poly;
        const auto image = kt::paintComponent (board);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x)
                if (x < 20 || x >= 35)
                {
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y << (poly ? " poly" : "");
                }
    }
    EXPECT_EQ (r.face->getWidth(), 15);
}

// Behind a console's GL context each repaint is a frame of the whole editor: a tick repaints only
// when the strip would show something else (the needle's place alone too, where its colour stays),
// and a change it does not draw (the needle's place while unlit, the strobe's drift outside the
// strobe display) repaints nothing.
TEST (TunerFace, aTickRepaintsOnlyWhatTheStripWouldShowDifferently)
{
    kt::CountingWindow window (400, 40);
    TunerRecords r;
    window.hold (*r.face);
    r.face->timerCallback();
    const struct
    {
        const char* change;
        std::function<void (TunerRecords&)> make;
        int repaints;
    } steps[] {
        { "nothing, at rest", [] (TunerRecords&) {}, 0 },
        { "the needle's place while unlit", [] (TunerRecords& t) { t.track->cents = 12.0f; }, 0 },
        { "the strobe's drift outside its display", [] (TunerRecords& t) { t.readout->bands[0].displayPhase = 0.4; }, 0 },
        { "a pitch lights the note", [] (TunerRecords& t) { t.track->pitchHz = 440.0f; }, 1 },
        { "nothing, lit", [] (TunerRecords&) {}, 0 },
        { "the needle moves into the in-tune colour", [] (TunerRecords& t) { t.track->cents = 2.0f; }, 1 },
        { "the needle moves inside one colour", [] (TunerRecords& t) { t.track->cents = -1.5f; }, 1 },
        { "muted", [] (TunerRecords& t) { t.face->muted = true; }, 1 },
        { "the strobe display", [] (TunerRecords& t) { t.readout->strobeActive = true; }, 1 },
        { "the strobe drifts", [] (TunerRecords& t) { t.readout->bands[2].displayPhase = 0.7; }, 1 },
        { "the poly display", [] (TunerRecords& t) { t.mode.showPoly = true; }, 1 },
        { "a string is measured", [] (TunerRecords& t) {
             t.analysis->result.count = 1;
             t.analysis->result.readings[0] = { 2, 1.0f };
         },
          1 },
        { "switched off", [] (TunerRecords& t) { t.face->on = false; }, 1 },
        { "nothing, off", [] (TunerRecords&) {}, 0 },
    };
    for (const auto& step : steps)
    {
        window.repaints = 0;
        step.make (r);
        r.face->timerCallback();
        r.face->timerCallback();
        EXPECT_EQ (window.repaints, step.repaints) << step.change;
    }
}
