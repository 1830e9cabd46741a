#include "ComponentImage.h"
#include "GoldenImage.h"
#include "RepaintWitness.h"
#include "SyntheticInput.h"

#include "faceplate/TunerStrip.h"
#include "processor/TunerDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kestruneamp;

namespace
{
struct Strip
{
    Strip() { strip.setSize (560, 32); }

    // A held note: the pitch of the MIDI note off by `cents`, as the track smooths it.
    void hold (double midiNote, float cents)
    {
        tuner.track.pitchHz = static_cast<float> (440.0 * std::pow (2.0, (midiNote - 69.0 + cents / 100.0) / 12.0));
        tuner.track.cents = cents;
    }

    TunerDriver tuner;
    TunerStrip strip { tuner.track, tuner.readout, tuner.analysis, tuner.mode };
};

juce::Image backgroundOnly (int w, int h)
{
    auto image = kestrune::testing::blankImage (w, h);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff111119u));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h), 9.0f);
    return image;
}
} // namespace

TEST (TunerStrip, theNeedleFaceReadsTheNoteOctaveTuneAndNeedlePlace)
{
    struct Case
    {
        double note;
        float cents;
        int octave;
        bool inTune;
        float needle;
    };
    for (const auto& c : { Case { 23, 0.0f, 0, true, 50.0f }, Case { 11, 0.0f, -1, true, 50.0f },
                           Case { 45, 2.5f, 2, true, 52.5f }, Case { 45, -2.5f, 2, true, 47.5f },
                           Case { 45, 2.6f, 2, false, 52.6f }, Case { 45, -2.6f, 2, false, 47.4f },
                           Case { 45, -60.0f, 2, false, 0.0f }, Case { 45, 70.0f, 2, false, 100.0f } })
    {
        Strip s;
        s.hold (c.note, c.cents);
        const auto reading = s.strip.monoReading();
        EXPECT_TRUE (reading.hasPitch);
        // Past ±50 cents the nearest note moves on; the needle follows the track's cents.
        if (std::abs (c.cents) < 50.0f)
        {
            EXPECT_EQ (tunerdraw::noteName (reading.note), tunerdraw::noteName (static_cast<int> (c.note)));
            EXPECT_EQ (reading.octave, c.octave) << c.note;
        }
        EXPECT_EQ (reading.inTune, c.inTune) << c.cents;
        EXPECT_NEAR (reading.needle, c.needle, 1e-4f) << c.cents;
    }
}

TEST (TunerStrip, aHeldMainsHumIsNeverInTuneAndTheStrobeKeepsItsLockedNote)
{
    Strip s;
    s.hold (31, 0.0f);
    s.tuner.track.humMainsHz = 50;
    EXPECT_EQ (s.strip.monoReading().hum, 50);
    EXPECT_FALSE (s.strip.monoReading().inTune);

    Strip strobe;
    strobe.hold (45, 30.0f);
    strobe.tuner.readout.strobeActive = true;
    strobe.tuner.readout.note = 44;
    strobe.tuner.readout.targetHz = 440.0 * std::pow (2.0, (44 - 69) / 12.0);
    const auto reading = strobe.strip.monoReading();
    EXPECT_EQ (reading.note, 44);
    EXPECT_NEAR (reading.deviation, 130.0, 0.01);
}

TEST (TunerStrip, theStringRowWithoutStringsDrawsOnlyTheBackground)
{
    Strip s;
    s.tuner.mode.showPoly = true;
    s.tuner.analysis.stringCount = 0;
    EXPECT_EQ (kestrune::testing::differingPixels (kestrune::testing::paintComponent (s.strip), backgroundOnly (560, 32), 0), 0);
}

TEST (TunerStrip, theStringRowsTakeTheResultStates)
{
    Strip s;
    auto& result = s.tuner.analysis.result;
    s.tuner.analysis.stringCount = 9; // drawn as 6
    result.count = 4;
    result.readings[0] = { 3, 140.0f };
    result.readings[1] = { 2, -70.0f };
    result.readings[2] = { 2, 2.5f };
    result.readings[3] = { 1, 0.0f };
    const auto rows = s.strip.stringRows();
    ASSERT_EQ (rows.count, 6);
    EXPECT_EQ (rows.rows[0].state, 3);
    EXPECT_TRUE (rows.rows[0].sharp);
    EXPECT_EQ (rows.rows[1].cents, -50.0f);
    EXPECT_FALSE (rows.rows[1].inTune);
    EXPECT_TRUE (rows.rows[2].inTune);
    EXPECT_EQ (rows.rows[3].state, 1);
    EXPECT_EQ (rows.rows[4].state, 0); // beyond the result count
    EXPECT_EQ (rows.rows[4].note, s.tuner.analysis.midiNotes[4]);
}

TEST (TunerStrip, theMuteMarkBlinksByTheClockAndOnlyAPopupClickAsksForTheMenu)
{
    static juce::uint32 now = 0;
    Strip s;
    s.hold (40, 10.0f);
    s.strip.clock = [] { return now; };
    bool muted = false;
    s.strip.isMuted = [&muted] { return muted; };
    const auto at = [&s] (juce::uint32 ms) {
        now = ms;
        return kestrune::testing::paintComponent (s.strip);
    };
    EXPECT_EQ (kestrune::testing::differingPixels (at (0), at (500), 0), 0);
    muted = true;
    EXPECT_GT (kestrune::testing::differingPixels (at (0), at (500), 0), 20);
    EXPECT_EQ (kestrune::testing::differingPixels (at (500), at (1999), 0), 0);

    int menus = 0, clicks = 0;
    s.strip.onMenu = [&menus] (juce::Point<int>) { ++menus; };
    s.strip.onClick = [&clicks] (const juce::MouseEvent&) { ++clicks; };
    kestrune::testing::rightClick (s.strip, { 100.0f, 10.0f });
    kestrune::testing::click (s.strip, { 100.0f, 10.0f }, juce::ModifierKeys::ctrlModifier);
    kestrune::testing::click (s.strip, { 100.0f, 10.0f });
    EXPECT_EQ (menus, 2);
    EXPECT_EQ (clicks, 1);
}

TEST (TunerStrip, itsFacesMatchTheirPictures)
{
    const auto golden = juce::File (KESTRUNE_GOLDEN_DIR);
    Strip needle;
    needle.hold (40, -12.0f);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (needle.strip),
                                                        golden.getChildFile ("tuner-needle.png")));
    Strip hum;
    hum.hold (31, 1.0f);
    hum.tuner.track.humMainsHz = 60;
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (hum.strip),
                                                        golden.getChildFile ("tuner-hum.png")));
    Strip strobe;
    strobe.hold (45, 4.0f);
    strobe.tuner.readout.strobeActive = true;
    strobe.tuner.readout.note = 45;
    strobe.tuner.readout.targetHz = 110.0;
    for (size_t i = 0; i < 3; ++i)
    {
        strobe.tuner.readout.bands[i].displayPhase = 0.2 * static_cast<double> (i + 1);
        strobe.tuner.readout.bands[i].rate = 1.0;
        strobe.tuner.readout.bands[i].level = 0.4f;
    }
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (strobe.strip),
                                                        golden.getChildFile ("tuner-strobe.png")));
    Strip poly;
    poly.tuner.mode.showPoly = true;
    poly.tuner.analysis.stringCount = 5;
    poly.tuner.analysis.midiNotes = { 23, 28, 33, 38, 43, 0 };
    poly.tuner.analysis.result.count = 5;
    poly.tuner.analysis.result.readings[0] = { 2, 1.0f };
    poly.tuner.analysis.result.readings[1] = { 2, -14.0f };
    poly.tuner.analysis.result.readings[2] = { 3, 130.0f };
    poly.tuner.analysis.result.readings[3] = { 1, 0.0f };
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (poly.strip),
                                                        golden.getChildFile ("tuner-poly.png")));
}

TEST (TunerStrip, aTickRepaintsExactlyWhenTheStripWouldShowSomethingElse)
{
    // Each step changes the tuner's records, the mute or the clock and runs one tick: the strip
    // asks for a repaint exactly when its picture after the step differs from the one before.
    static juce::uint32 now = 0;
    Strip s;
    bool muted = false;
    s.strip.clock = [] { return now; };
    s.strip.isMuted = [&muted] { return muted; };
    s.strip.setVisible (true);
    auto& witness = kestrune::testing::RepaintWitness::on (s.strip);
    auto& track = s.tuner.track;
    auto& readout = s.tuner.readout;
    const auto drift = [&readout] {
        for (auto& band : readout.bands)
        {
            band.displayPhase += 0.1;
            band.rate = 2.0;
            band.level = 0.4f;
        }
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] {
        { "nothing heard, again", [] {} },
        { "a held note", [&] { s.hold (40, 10.0f); } },
        { "the same reading", [] {} },
        { "the needle moves two cents", [&] { track.cents = 12.0f; } },
        { "in tune", [&] { track.cents = 1.0f; } },
        { "the needle moves inside the in-tune colour", [&] { track.cents = 2.0f; } },
        { "far sharp", [&] { track.cents = 30.0f; } },
        { "the needle moves inside the far colour", [&] { track.cents = 40.0f; } },
        { "the pitch moves inside the shown cents", [&] { track.pitchHz *= 1.0001f; } },
        { "a mains hum is held", [&] { track.humMainsHz = 50; } },
        { "the hum goes", [&] { track.humMainsHz = 0; } },
        { "the strobe shows, locked to the note", [&] {
             readout.strobeActive = true;
             readout.note = 40;
             readout.targetHz = 440.0 * std::pow (2.0, (40 - 69) / 12.0);
             drift();
         } },
        { "the strobe's bands drift", drift },
        { "the pitch goes", [&] { track.pitchHz = 0.0f; } },
        { "the bands drift with nothing heard", drift },
        { "the needle face again", [&] { readout.strobeActive = false; } },
        { "the cents move with nothing heard", [&] { track.cents = -30.0f; } },
        { "muted, in the mark's lit half-second", [&] { muted = true; } },
        { "the clock inside the lit half-second", [&] { now = 400; } },
        { "the clock in the dark half-second", [&] { now = 500; } },
        { "the clock in the lit half-second again", [&] { now = 1000; } },
        { "the string row", [&] {
             s.tuner.mode.showPoly = true;
             s.tuner.analysis.stringCount = 4;
         } },
        { "a string's reading", [&] {
             s.tuner.analysis.result.count = 1;
             s.tuner.analysis.result.readings[0] = { 2, -14.0f };
         } },
        { "the clock and the bands in the string row", [&] {
             now = 1500;
             drift();
         } },
        { "unmuted in the string row", [&] { muted = false; } },
    };
    s.strip.timerCallback(); // the first tick has nothing asked before it
    for (const auto& step : steps)
    {
        const auto before = kestrune::testing::paintComponent (s.strip);
        step.change();
        witness.clear();
        s.strip.timerCallback();
        const bool changed = kestrune::testing::differingPixels (before, kestrune::testing::paintComponent (s.strip), 0) > 0;
        EXPECT_EQ (witness.count() > 0, changed) << step.what << (changed ? ": a new picture without a repaint" : ": a repaint of the same picture");
    }
}
