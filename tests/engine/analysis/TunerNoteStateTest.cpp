#include "analysis/TunerTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using kestruneamp::TunerTrack;

namespace
{
// Runs the note state machine on a 30 Hz tick from start for the given time, with a level and a
// pitch that may change with time (seconds since start).
struct NoteRun
{
    std::unique_ptr<TunerTrack> track = std::make_unique<TunerTrack>();
    std::int32_t now = 1000;

    // The counter moves on modulo 2^32, as the platform's does.
    void advance (std::uint32_t ms) { now = static_cast<std::int32_t> (static_cast<std::uint32_t> (now) + ms); }

    void run (double seconds, const std::function<double (double)>& level, const std::function<float (double)>& pitch,
              const std::function<void (const TunerTrack&, double)>& each = {})
    {
        const std::int32_t start = now;
        for (; kestruneamp::elapsedMs (now, start) <= static_cast<std::int32_t> (seconds * 1000.0); advance (33))
        {
            const double t = kestruneamp::elapsedMs (now, start) / 1000.0;
            track->updateNoteState (now, level (t), pitch (t));
            if (each)
                each (*track, t);
        }
    }
};

double steady (double)
{
    return 0.1;
}
} // namespace

TEST (TunerNoteState, aSteadyToneOnAMainsHarmonicIsHumAndOthersAreNot)
{
    const std::pair<float, int> cases[] = {
        { 100.0f, 50 },
        { 120.0f, 60 },
        { 110.0f, 0 },
        { 50.0f, 50 },
        { 240.0f, 60 },
        { 50.0f * std::pow (2.0f, 3.0f / 1200.0f), 50 }, // 3 cents off is hum
        { 50.0f * std::pow (2.0f, 4.0f / 1200.0f), 0 },  // 4 cents off is not
        { 60.0f * std::pow (2.0f, -3.4f / 1200.0f), 60 },
    };
    for (const auto& [hz, mains] : cases)
    {
        NoteRun r;
        bool humBeforeSustained = false;
        r.run (
            1.2, steady, [hz = hz] (double) { return hz; }, [&] (const TunerTrack& t, double) { humBeforeSustained = humBeforeSustained || (t.noteState != 2 && t.humMainsHz != 0); });
        EXPECT_EQ (r.track->noteState, 2) << hz;
        EXPECT_EQ (r.track->humMainsHz, mains) << hz;
        EXPECT_FALSE (humBeforeSustained);
    }
}

TEST (TunerNoteState, aDecayingPluckAttacksAndNeverCountsAsHum)
{
    NoteRun r;
    r.run (
        1.0, [] (double) { return 1e-5; }, [] (double) { return 0.0f; });
    bool attacked = false, hum = false;
    r.run (
        4.0, [] (double t) { return 0.3 * std::pow (10.0, -8.0 * t / 20.0); }, [] (double) { return 100.0f; },
        [&] (const TunerTrack& t, double) {
            attacked = attacked || t.noteState == 1;
            hum = hum || t.humMainsHz != 0;
        });
    EXPECT_TRUE (attacked);
    EXPECT_FALSE (hum);
    EXPECT_EQ (r.track->noteState, 1);
}

TEST (TunerNoteState, aPluckThatStopsDecayingBecomesSustainedHum)
{
    NoteRun r;
    r.run (
        1.0, [] (double) { return 1e-5; }, [] (double) { return 0.0f; });
    r.run (
        0.5, [] (double t) { return 0.3 * std::pow (10.0, -8.0 * t / 20.0); }, [] (double) { return 100.0f; });
    EXPECT_EQ (r.track->noteState, 1);
    r.run (
        1.5, [] (double) { return 0.3 * std::pow (10.0, -4.0 / 20.0); }, [] (double) { return 100.0f; });
    EXPECT_EQ (r.track->noteState, 2);
    EXPECT_EQ (r.track->humMainsHz, 50);
    EXPECT_GT (r.track->peakLevelDb, -1000.0f);
}

TEST (TunerNoteState, aPauseRestartsTheHistoryAndEntriesStayTwentyMillisecondsApart)
{
    NoteRun r;
    r.run (1.2, steady, [] (double) { return 100.0f; });
    ASSERT_EQ (r.track->noteState, 2);

    // The editor closed for two seconds.
    r.advance (2000);
    r.track->updateNoteState (r.now, 0.1, 100.0f);
    EXPECT_EQ (r.track->noteState, 0);
    EXPECT_EQ (r.track->historyCount, 1);
    EXPECT_EQ (r.track->humMainsHz, 0);

    // Ticks 7 ms apart overwrite the newest entry; the history holds at most 256.
    for (int k = 0; k < 2000; ++k)
    {
        r.advance (7);
        r.track->updateNoteState (r.now, 0.1, 100.0f);
    }
    EXPECT_EQ (r.track->historyCount, 256);
    for (int age = 0; age + 1 < r.track->historyCount; ++age)
        ASSERT_GE (r.track->entry (age).ms - r.track->entry (age + 1).ms, 20) << age;
}

TEST (TunerNoteState, theStampsAreComparedAcrossTheClocksWrap)
{
    NoteRun r;
    r.now = static_cast<std::int32_t> (0x7fffffff - 500); // the signed limit passes mid-run
    r.run (1.2, steady, [] (double) { return 120.0f; });
    EXPECT_EQ (r.track->noteState, 2);
    EXPECT_EQ (r.track->humMainsHz, 60);
    r.now = -700; // and the unsigned wrap
    r.run (1.2, steady, [] (double) { return 120.0f; });
    EXPECT_EQ (r.track->noteState, 2);
}
