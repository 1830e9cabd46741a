#include "analysis/TunerTrack.h"
#include "analysis/Tunings.h"

#include "AllocationCounter.h"
#include "TunerSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <vector>

using kestruneamp::TunerRing;
using kestruneamp::TunerTrack;

namespace
{
// The notes of the bass tunings, with the cent offsets the table plays them at.
std::vector<int> bassNotes()
{
    std::set<int> notes;
    for (const char* id : { "bass-4", "bass-5", "bass-6", "bass-drop-d", "bass-half-down" })
        for (const auto& row : kestruneamp::tunings)
            if (std::string_view (row.id) == id)
                for (int k = 0; k < row.stringCount; ++k)
                    notes.insert (row.midiNotes[static_cast<std::size_t> (k)]);
    return { notes.begin(), notes.end() };
}

constexpr double offsets[] = { 0.0, 7.0, -23.0, 49.0 };
constexpr double rates[] = { 44100.0, 48000.0, 96000.0 };

double noteHz (int note, double cents)
{
    return kestruneamp::stringTargetHz (note, 440.0) * std::pow (2.0, cents / 1200.0);
}

struct Tracked
{
    std::unique_ptr<TunerRing> ring = std::make_unique<TunerRing>();
    std::unique_ptr<TunerTrack> track = std::make_unique<TunerTrack>();

    explicit Tracked (double rate)
    {
        track->setUp (rate);
        track->lowestHz = 25.0;
        track->floorAmplitude = 0.001;
    }
};

// One pluck played through the ring and the track on a 30 Hz tick: the reading after every tick,
// with its time after the pluck.
struct Reading
{
    double secondsAfterPluck;
    float pitchHz;
};

std::vector<Reading> playPluck (const tunertest::Pluck& pluck, double onsetPhase, double seconds)
{
    Tracked t (pluck.rate);
    const double tickSamples = pluck.rate / 30.0;
    const auto prerollTicks = static_cast<int> (std::ceil (TunerRing::size / tickSamples)); // the ring full of the quiet before
    const auto onset = static_cast<int> ((prerollTicks + onsetPhase) * tickSamples);
    const auto total = static_cast<int> (onset + seconds * pluck.rate + tickSamples);
    const auto signal = pluck.render (total, onset);
    std::vector<Reading> readings;
    std::size_t written = 0;
    for (int tick = 1;; ++tick)
    {
        const auto end = static_cast<std::size_t> (tick * tickSamples);
        if (end > signal.size())
            break;
        tunertest::feed (*t.ring, signal, written, end);
        written = end;
        if (tick < prerollTicks - 1)
            continue;
        const auto m = t.track->measure (*t.ring);
        t.track->pushPitch (m.pitch, static_cast<std::int32_t> (std::lround (tick * 1000.0 / 30.0)));
        const double after = (static_cast<double> (end) - onset) / pluck.rate;
        if (after >= 0.0)
            readings.push_back ({ after, t.track->pitchHz });
    }
    return readings;
}

double percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[static_cast<std::size_t> (fraction * (values.size() - 1))];
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.empty() ? 0.0 : values.size() % 2 == 1 ? values[half]
                                                         : 0.5 * (values[half - 1] + values[half]);
}
} // namespace

TEST (TunerTrack, decimatesEachRateToNearTwelveKilohertz)
{
    const std::pair<double, int> cases[] = { { 8000.0, 1 }, { 4000.0, 1 }, { 22050.0, 2 }, { 44100.0, 4 }, { 48000.0, 4 }, { 88200.0, 7 }, { 96000.0, 8 }, { 192000.0, 16 } };
    for (const auto& [rate, factor] : cases)
    {
        const auto d = kestruneamp::TunerDecimator::forRate (rate);
        EXPECT_EQ (d.factor, factor) << rate;
        EXPECT_EQ (d.rate, std::max (rate, 8000.0));
        // Unity gain at DC through both sections.
        for (const auto& s : d.sections)
            EXPECT_NEAR ((s.b0 + s.b1 + s.b2) / (1.0 + s.a1 + s.a2), 1.0, 1e-9);
    }
}

TEST (TunerTrack, readsSinesOfEveryBassStringAtEveryRateWithinATwentiethOfACent)
{
    std::vector<double> errors;
    for (const double rate : rates)
    {
        Tracked t (rate);
        for (const int note : bassNotes())
            for (const double offset : offsets)
            {
                const double hz = noteHz (note, offset);
                const auto signal = tunertest::sine (hz, rate, TunerRing::size);
                t.ring->write (signal.data(), TunerRing::size);
                kestrune::testing::ScopedAllocationCounter counter;
                const auto m = t.track->measure (*t.ring);
                EXPECT_EQ (counter.count(), 0);
                ASSERT_GT (m.pitch, 0.0f) << rate << " " << note << " " << offset;
                const double error = std::abs (tunertest::centsBetween (m.pitch, hz));
                errors.push_back (error);
                EXPECT_LE (error, 0.05) << rate << " Hz, note " << note << " " << offset << " cents";
            }
    }
    // The shortest lag searched (7 at 12 kHz) still reaches 1 kHz.
    Tracked t (48000.0);
    const auto high = tunertest::sine (1000.0, 48000.0, TunerRing::size);
    t.ring->write (high.data(), TunerRing::size);
    EXPECT_NEAR (tunertest::centsBetween (t.track->measure (*t.ring).pitch, 1000.0), 0.0, 0.05);
    std::cout << "sine error: median " << percentile (errors, 0.5) << " worst " << percentile (errors, 1.0) << " cents\n";
}

TEST (TunerTrack, aCleanSinesClarityIsAtLeastItsBestSampledLag)
{
    // A period of 12.5 decimated samples: the square difference peaks between two lags, where
    // the sampled lags read cos (pi / 12.5) and the parabola's vertex more.
    Tracked t (48000.0);
    const double period = 12.5;
    const auto signal = tunertest::sine (t.track->decimator.rate / t.track->decimator.factor / period, 48000.0, TunerRing::size);
    t.ring->write (signal.data(), TunerRing::size);
    ASSERT_GT (t.track->measure (*t.ring).pitch, 0.0f);
    EXPECT_GE (t.track->detectPitch().clarity, std::cos (std::numbers::pi / period));
}

TEST (TunerTrack, keepsTheUpperMedianOfRecentPitchesAndSmoothsTheCentsOnAnyClock)
{
    // Around the signed limit of the stamps and around their wrap.
    for (const std::uint32_t start : { 0x7fffff00u, 0xffffff00u, 1000u })
    {
        TunerTrack track;
        std::uint32_t now = start;
        const auto push = [&] (float hz, std::uint32_t after) {
            now += after;
            track.pushPitch (hz, static_cast<std::int32_t> (now));
        };
        const float a = 110.0f * std::pow (2.0f, 10.0f / 1200.0f); // A2 + 10 cents
        push (a, 0);
        EXPECT_EQ (track.pitchHz, a);
        EXPECT_NEAR (track.cents, 10.0f, 1e-3f); // the first pitch is taken as it is

        const float b = 110.0f * std::pow (2.0f, 20.0f / 1200.0f);
        push (b, 33);
        EXPECT_EQ (track.pitchHz, b); // the upper of two
        EXPECT_NEAR (track.cents, 10.0f + 0.3f * 10.0f, 1e-3f);
        push (a, 33);
        push (b, 33);
        push (a, 33);
        push (a, 33);
        push (a, 33); // the five newest: a b a a a
        EXPECT_EQ (track.pitchCount(), TunerTrack::historyCapacity);
        EXPECT_EQ (track.pitchHz, a);

        // No pitch for up to 700 ms holds the reading; after that it is gone.
        push (0.0f, 700);
        EXPECT_EQ (track.pitchHz, a);
        push (0.0f, 1);
        EXPECT_EQ (track.pitchHz, 0.0f);
        EXPECT_EQ (track.pitchCount(), 0);

        // A pitch more than 100 ms after the last one starts afresh, without smoothing.
        push (b, 0);
        push (a, 101);
        EXPECT_EQ (track.pitchCount(), 1);
        EXPECT_EQ (track.pitchHz, a);
        EXPECT_NEAR (track.cents, 10.0f, 1e-3f);
        push (b, 100);
        EXPECT_EQ (track.pitchCount(), 2);
    }
}

// Once a note has started, what was read before its onset and what the mains test calls hum are
// no readings of it.
TEST (TunerTrack, aNoteStartsItsHistoryWithoutTheHumHeardBeforeOrThroughIt)
{
    TunerTrack track;
    std::int32_t now = 1000;
    for (int tick = 0; tick < 5; ++tick)
        track.pushPitch (50.01f, now += 33); // hum, read at 0.2 cent from 50 Hz
    EXPECT_EQ (track.pitchHz, 50.01f);

    // The A string plucked 40 ms ago: the hum before it is dropped and the note's first pitch
    // starts afresh.
    const float a = 55.0f * std::pow (2.0f, 4.0f / 1200.0f);
    track.pushPitch (a, now += 33, 40.0);
    EXPECT_EQ (track.pitchCount(), 1);
    EXPECT_EQ (track.pitchHz, a);
    EXPECT_NEAR (track.cents, 4.0f, 1e-3f);

    // A mains pitch while the note's onset is in view is not taken (the pitch holds); without an
    // onset in view it is an ordinary reading again.
    track.pushPitch (100.0f, now += 33, 73.0);
    EXPECT_EQ (track.pitchCount(), 1);
    EXPECT_EQ (track.pitchHz, a);
    track.pushPitch (100.0f, now += 33);
    EXPECT_EQ (track.pitchCount(), 2);
}

TEST (TunerTrack, findsNoPitchBelowTheLowestBoundInNoiseInSilenceOrBelowTheFloor)
{
    const double rate = 48000.0;
    std::mt19937 random (3);
    std::normal_distribution<double> gauss (0.0, 0.1);
    std::vector<float> noise (TunerRing::size);
    for (auto& x : noise)
        x = static_cast<float> (gauss (random));
    const std::pair<const char*, std::vector<float>> cases[] = {
        { "24 Hz", tunertest::sine (24.0, rate, TunerRing::size) },
        { "noise", noise },
        { "silence", std::vector<float> (TunerRing::size) },
        { "below the floor", tunertest::sine (55.0, rate, TunerRing::size, 0.0009) },
    };
    for (const auto& [name, signal] : cases)
    {
        Tracked t (rate);
        t.ring->write (signal.data(), TunerRing::size);
        EXPECT_EQ (t.track->measure (*t.ring).pitch, 0.0f) << name;
    }

    // Nothing before the set-up or before the ring's first write; the level says "no data".
    Tracked t (rate);
    EXPECT_EQ (t.track->measure (*t.ring).level, -1.0);
    TunerTrack unprepared;
    const auto signal = tunertest::sine (55.0, rate, TunerRing::size);
    t.ring->write (signal.data(), TunerRing::size);
    EXPECT_EQ (unprepared.measure (*t.ring).pitch, 0.0f);
    // The level is the deviation of the newest 100 ms: a sine of amplitude 0.5 has 0.354.
    EXPECT_NEAR (t.track->measure (*t.ring).level, 0.5 / std::sqrt (2.0), 1e-3);
}

TEST (TunerTrack, aRateChangeClearsThePitchAndTheNoteState)
{
    Tracked t (48000.0);
    const auto signal = tunertest::sine (55.0, 48000.0, TunerRing::size);
    t.ring->write (signal.data(), TunerRing::size);
    for (int k = 0; k < 40; ++k)
    {
        const auto m = t.track->measure (*t.ring);
        t.track->pushPitch (m.pitch, k * 33);
        t.track->updateNoteState (k * 33, m.level, t.track->pitchHz);
    }
    ASSERT_GT (t.track->pitchHz, 0.0f);
    ASSERT_EQ (t.track->noteState, 2);
    t.track->setUp (96000.0);
    EXPECT_EQ (t.track->pitchHz, 0.0f);
    EXPECT_EQ (t.track->cents, 0.0f);
    EXPECT_EQ (t.track->pitchCount(), 0);
    EXPECT_EQ (t.track->historyCount, 0);
    EXPECT_EQ (t.track->noteState, 0);
    EXPECT_EQ (t.track->humMainsHz, 0);
    EXPECT_EQ (t.track->decimator.factor, 8);
}

// Every string of the bass tunings, plucked at four phases of the tick: the first reading comes
// within 100 ms (median of the phases; 150 ms at worst) and within 1 cent, and every reading from
// 200 ms on lies within a tenth of a cent.
class TunerTrackPlucks : public ::testing::TestWithParam<double>
{
};

TEST_P (TunerTrackPlucks, readWithinATenthOfACentSoonAfterThePluck)
{
    const double rate = GetParam();
    std::vector<double> errors, firstReadings, firstErrors;
    for (const int note : bassNotes())
        for (const double offset : offsets)
        {
            const double hz = noteHz (note, offset);
            std::vector<double> latencies;
            for (const double phase : { 0.0, 0.25, 0.5, 0.75 })
            {
                const tunertest::Pluck pluck { hz, rate, 0.0, 0.3, static_cast<unsigned> (note * 7 + phase * 4) };
                bool first = true;
                for (const auto& r : playPluck (pluck, phase, 0.6))
                {
                    if (r.pitchHz <= 0.0f)
                    {
                        EXPECT_TRUE (first) << "the reading dropped out at " << r.secondsAfterPluck;
                        continue;
                    }
                    const double error = std::abs (tunertest::centsBetween (r.pitchHz, hz));
                    if (first)
                    {
                        latencies.push_back (r.secondsAfterPluck);
                        firstErrors.push_back (error);
                        EXPECT_LE (error, 1.0) << note << " " << offset << " first at " << r.secondsAfterPluck;
                        first = false;
                    }
                    if (r.secondsAfterPluck >= 0.2)
                    {
                        errors.push_back (error);
                        EXPECT_LE (error, 0.1) << note << " " << offset << " at " << r.secondsAfterPluck;
                    }
                }
                EXPECT_FALSE (first) << note << " " << offset << " never read";
            }
            if (latencies.size() == 4)
            {
                EXPECT_LE (median (latencies), 0.1) << note << " " << offset;
                EXPECT_LE (percentile (latencies, 1.0), 0.15) << note << " " << offset;
            }
            firstReadings.insert (firstReadings.end(), latencies.begin(), latencies.end());
        }
    std::cout << rate << " Hz: error from 200 ms median " << percentile (errors, 0.5) << ", worst " << percentile (errors, 1.0)
              << " cents; first reading after median " << median (firstReadings) * 1000 << ", worst " << percentile (firstReadings, 1.0) * 1000
              << " ms, its error median " << percentile (firstErrors, 0.5) << ", worst " << percentile (firstErrors, 1.0) << " cents\n";
}

INSTANTIATE_TEST_SUITE_P (Rates, TunerTrackPlucks, ::testing::ValuesIn (rates));

// The stiff-string table through the pitch track: every string of a six-string bass, of stiffness
// B = 0 to 1e-3, 0, +7 and -23 cents off, over noise 40 dB under the note, at 44.1 and 96 kHz.
// 0.3 s after the pluck the reading is the first partial's, within 0.2 cent up to B = 5e-4 and
// 0.4 cent at 1e-3: the sharp upper partials of a stiff string do not pull it up.
TEST (TunerTrack, readsAStiffStringAtItsFirstPartial)
{
    for (const double rate : { 44100.0, 96000.0 })
        for (const double stiffness : { 0.0, 2.0e-4, 5.0e-4, 1.0e-3 })
            for (const int note : { 23, 28, 33, 38, 43, 48 })
                for (const double offset : { 0.0, 7.0, -23.0 })
                {
                    const auto pluck = tunertest::stiffPluck (noteHz (note, 0.0), offset, stiffness, rate, static_cast<unsigned> (note));
                    const auto readings = playPluck (pluck, 0.5, 0.35);
                    const auto settled = std::find_if (readings.begin(), readings.end(), [] (const Reading& r) { return r.secondsAfterPluck >= 0.3; });
                    ASSERT_NE (settled, readings.end());
                    ASSERT_GT (settled->pitchHz, 0.0f);
                    EXPECT_NEAR (tunertest::centsBetween (settled->pitchHz, pluck.firstPartial()), 0.0, stiffness <= 5.0e-4 ? 0.2 : 0.4)
                        << "note " << note << ", B " << stiffness << ", " << offset << " cents at " << rate;
                }
}

TEST (TunerTrack, readsAPluckWithASoftAttackAsSoonAndAsClosely)
{
    for (const int note : bassNotes())
    {
        const double hz = noteHz (note, 7.0);
        const tunertest::Pluck pluck { hz, 48000.0, 0.0, 0.3, static_cast<unsigned> (note), 0.005 };
        bool first = true;
        for (const auto& r : playPluck (pluck, 0.25, 0.6))
        {
            if (r.pitchHz <= 0.0f)
                continue;
            const double error = std::abs (tunertest::centsBetween (r.pitchHz, hz));
            if (first)
            {
                EXPECT_LE (r.secondsAfterPluck, 0.15) << note;
                EXPECT_LE (error, 1.0) << note;
                first = false;
            }
            if (r.secondsAfterPluck >= 0.2)
            {
                EXPECT_LE (error, 0.1) << note << " at " << r.secondsAfterPluck;
            }
        }
        EXPECT_FALSE (first) << note;
    }
}
