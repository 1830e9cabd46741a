#include "processor/TunerDriver.h"

#include "NeedleSession.h"

#include "AllocationCounter.h"
#include "analysis/Tunings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using kestruneamp::TunerContext;
using kestruneamp::TunerDriver;
using kestruneamp::TunerRing;

namespace
{
// The driver's millisecond counter in these tests.
std::int32_t tunerNow = 0;
std::int32_t tunerMilliseconds() noexcept
{
    return tunerNow;
}

struct Driven
{
    std::unique_ptr<TunerRing> ring = std::make_unique<TunerRing>();
    std::unique_ptr<TunerDriver> driver = std::make_unique<TunerDriver>();
    TunerContext context;
    double time = 0.0;

    Driven()
    {
        context.sampleRate = 48000.0;
        context.editorOpen = true;
        context.clock = tunerMilliseconds;
        tunerNow = static_cast<std::int32_t> (0xfffff000u); // the counter wraps during the tests
    }

    // One tick: a thirtieth of a second of the signal into the ring, then the driver.
    template <typename Signal>
    void tick (Signal signal)
    {
        std::vector<float> block (static_cast<std::size_t> (context.sampleRate / 30.0));
        for (auto& x : block)
        {
            x = static_cast<float> (signal (time));
            time += 1.0 / context.sampleRate;
        }
        ring->write (block.data(), static_cast<int> (block.size()));
        tunerNow = static_cast<std::int32_t> (static_cast<std::uint32_t> (tunerNow) + 33u);
        driver->tick (context, *ring);
    }
};

double hum (double mains, double t)
{
    double sum = 0.0;
    for (int k = 1; k <= 4; ++k)
        sum += 0.05 / k * std::sin (2.0 * std::numbers::pi * k * mains * t + k);
    return sum;
}
} // namespace

TEST (TunerDriver, withTheEditorClosedOnlyTheStringsFollowTheTuningAndReference)
{
    Driven d;
    d.context.editorOpen = false;
    d.context.tuningRow = 4;
    d.tick ([] (double t) { return 0.3 * std::sin (2.0 * std::numbers::pi * 55.0 * t); });
    EXPECT_STREQ (d.driver->analysis.tuningId, "bass-4");
    EXPECT_EQ (d.driver->analysis.result.count, 4);
    EXPECT_NEAR (d.driver->analysis.targets[0], 41.2034, 1e-4);
    EXPECT_EQ (d.driver->track.lastRate, 0.0);
    EXPECT_EQ (d.driver->track.pitchHz, 0.0f);

    // 442 re-targets with the tuner off as well.
    d.context.editorOpen = true;
    d.context.tunerOn = false;
    d.context.referenceHz = 442;
    d.tick ([] (double) { return 0.0; });
    EXPECT_NEAR (d.driver->analysis.targets[1], 55.25, 1e-9);
    EXPECT_FLOAT_EQ (d.driver->analysis.result.readings[1].target, 55.25f);
    EXPECT_EQ (d.driver->track.lastRate, 0.0);
    EXPECT_TRUE (d.driver->readout.needsReset);
}

TEST (TunerDriver, mainsHumInTheRingIsReportedOnceTheToneIsSustained)
{
    for (const double mains : { 50.0, 60.0 })
    {
        Driven d;
        int ticks = 0;
        bool humBeforeSustained = false;
        while (d.driver->track.humMainsHz == 0 && ticks < 60)
        {
            d.tick ([mains] (double t) { return hum (mains, t); });
            ++ticks;
            humBeforeSustained = humBeforeSustained || (d.driver->track.noteState != 2 && d.driver->track.humMainsHz != 0);
        }
        EXPECT_EQ (d.driver->track.humMainsHz, static_cast<int> (mains));
        EXPECT_LE (ticks, 40) << mains;
        EXPECT_FALSE (humBeforeSustained);
        EXPECT_NEAR (d.driver->track.pitchHz, mains, 0.01);
    }
}

// Mains hum of 50 or 60 Hz (harmonics 1 to 3, 40 dB under the note) heard before and through a
// pluck of the stiff-string table: the analyser's hum search finds its lines and the needle fits
// them beside the note, so that 0.3 s after the pluck it reads the first partial within 0.3 cent
// on every string; and the hum read before the pluck holds the A string's first reading back by
// no more than 20 ms.
TEST (TunerDriver, theNeedleReadsThroughMainsHumAsCloselyAndAsSoonAsWithout)
{
    constexpr int bass6 = 6;
    const double stiffnesses[] = { 0.0, 2.0e-4, 5.0e-4, 1.0e-3 };
    for (const double rate : { 44100.0, 96000.0 })
        for (const double mains : { 50.0, 60.0 })
            for (int s = 0; s < 6; ++s)
                for (const double offset : { 0.0, 7.0, -23.0 })
                {
                    const double target = kestruneamp::stringTargetHz (kestruneamp::tunings[bass6].midiNotes[static_cast<std::size_t> (s)], 440.0);
                    const double b = stiffnesses[static_cast<std::size_t> (s + static_cast<int> (offset)) % 4];
                    const auto pluck = tunertest::stiffPluck (target, offset, b, rate, static_cast<unsigned> (17 * s + 3));
                    EXPECT_NEAR (tunertest::playNeedle (pluck, mains, 0.5, bass6).settledCents, 0.0, 0.3)
                        << mains << " Hz hum, string " << s << ", B " << b << ", " << offset << " cents at " << rate;
                }

    for (const double rate : { 44100.0, 96000.0 })
        for (const double phase : { 0.0, 0.25, 0.5, 0.75 })
        {
            const auto pluck = tunertest::stiffPluck (55.0, 7.0, 2.0e-4, rate, 5);
            const double clean = tunertest::playNeedle (pluck, 0.0, phase, bass6).firstSeconds;
            ASSERT_GT (clean, 0.0);
            for (const double mains : { 50.0, 60.0 })
            {
                const double withHum = tunertest::playNeedle (pluck, mains, phase, bass6).firstSeconds;
                EXPECT_GT (withHum, 0.0) << mains << " Hz at " << rate << ", phase " << phase;
                EXPECT_LE (withHum, clean + 0.02) << mains << " Hz at " << rate << ", phase " << phase;
            }
        }
}

TEST (TunerDriver, aRateChangeSetsTheTrackAndTheReadoutUpAfresh)
{
    Driven d;
    d.context.display = TunerDriver::strobe;
    for (int k = 0; k < 40; ++k)
        d.tick ([] (double t) { return hum (50.0, t); });
    ASSERT_EQ (d.driver->track.noteState, 2);
    ASSERT_GT (d.driver->readout.sampleCount, 0u);

    d.context.sampleRate = 96000.0;
    d.driver->tick (d.context, *d.ring);
    EXPECT_EQ (d.driver->track.lastRate, 96000.0);
    EXPECT_EQ (d.driver->track.decimator.factor, 8);
    EXPECT_EQ (d.driver->readout.rate, 96000.0);
    EXPECT_EQ (d.driver->readout.holdSamples, 9600);
    EXPECT_EQ (d.driver->readout.sampleCount, 0u); // the readout starts over with the next samples
    EXPECT_EQ (d.driver->track.historyCount, 1);   // this tick's entry only
    EXPECT_EQ (d.driver->track.noteState, 0);

    // A rate of 0 leaves the set-up as it is.
    d.context.sampleRate = 0.0;
    d.driver->tick (d.context, *d.ring);
    EXPECT_EQ (d.driver->track.lastRate, 96000.0);
}

TEST (TunerDriver, noTickAllocatesInAnyDisplayAfterTheSetUp)
{
    Driven d;
    d.tick ([] (double t) { return 0.3 * std::sin (2.0 * std::numbers::pi * 41.2 * t); });
    for (const int display : { 0, 1, 2, 3, 1, 0 })
    {
        d.context.display = display;
        for (int k = 0; k < 10; ++k)
        {
            std::vector<float> block (1600);
            for (auto& x : block)
            {
                x = static_cast<float> (0.3 * std::sin (2.0 * std::numbers::pi * 41.2 * d.time));
                d.time += 1.0 / 48000.0;
            }
            d.ring->write (block.data(), 1600);
            tunerNow += 33;
            kestrune::testing::ScopedAllocationCounter counter;
            d.driver->tick (d.context, *d.ring);
            EXPECT_EQ (counter.count(), 0) << display;
        }
    }
    EXPECT_GT (d.driver->track.pitchHz, 0.0f);
}

TEST (TunerDriver, thePolyphonicDisplaysRunTheAnalyserAndAutoFollowsItsChords)
{
    Driven d;
    d.context.display = TunerDriver::poly;
    d.context.floorDb = -70;
    d.tick ([] (double) { return 0.0; });
    EXPECT_TRUE (d.driver->mode.showPoly);
    EXPECT_TRUE (d.driver->mode.analyserLive);
    EXPECT_EQ (d.driver->analysis.rate(), 48000.0);
    EXPECT_NEAR (d.driver->analysis.floorAmplitude, std::pow (10.0, -70.0 / 20.0), 1e-12);
    EXPECT_FALSE (d.driver->readout.strobeActive);

    // "Auto": a chord of two strings turns the string display on until the next onset.
    d.context.display = TunerDriver::autoDisplay;
    auto& result = d.driver->analysis.result;
    const auto publish = [&] (int onset, int strings) {
        result.windowMs = 400.0f;
        result.onsetId = onset;
        for (int k = 0; k < 6; ++k)
            result.readings[static_cast<std::size_t> (k)].state = k < strings ? 2 : 0;
    };
    publish (1, 2);
    d.tick ([] (double) { return 0.0; });
    EXPECT_TRUE (d.driver->mode.showPoly);
    publish (1, 1);
    d.tick ([] (double) { return 0.0; });
    EXPECT_TRUE (d.driver->mode.showPoly);
    publish (2, 1);
    d.tick ([] (double) { return 0.0; });
    EXPECT_FALSE (d.driver->mode.showPoly);

    // Back to the needle: the analyser is reset once, its record back to the bare targets.
    publish (3, 2);
    d.context.display = TunerDriver::needle;
    d.tick ([] (double) { return 0.0; });
    EXPECT_FALSE (d.driver->mode.showPoly);
    EXPECT_FALSE (d.driver->mode.analyserLive);
    EXPECT_EQ (result.windowMs, 0.0f);
    EXPECT_EQ (result.readings[0].state, 0);
}

TEST (TunerDriver, autoShowsTheStringsOnceTheAnalyserHearsAChordOfTwoStrings)
{
    Driven d;
    d.context.display = TunerDriver::autoDisplay; // on the default tuning, four bass strings
    d.context.floorDb = -70;
    // E1 and D2 plucked together at 0.3 s: decaying partials, slightly stiff.
    const auto chord = [] (double t) {
        if (t < 0.3)
            return 0.0;
        const double s = t - 0.3;
        double sum = 0.0;
        for (const double f0 : { 41.2034446141, 73.4161919794 })
            for (int k = 1; k <= 12; ++k)
                sum += 0.1 / k * std::exp (-s / 1.5) * std::sin (2.0 * std::numbers::pi * k * f0 * std::sqrt (1.0 + 1e-4 * k * k) * s);
        return sum;
    };
    const auto& result = d.driver->analysis.result;
    const auto measured = [&result] {
        return std::count_if (result.readings.begin(), result.readings.end(), [] (const auto& r) { return r.measured(); });
    };
    for (int tick = 0; tick < 90 && measured() < 2; ++tick)
        d.tick (chord);
    EXPECT_EQ (measured(), 2);
    EXPECT_TRUE (result.readings[0].measured());
    EXPECT_TRUE (result.readings[2].measured());
    EXPECT_TRUE (d.driver->mode.showPoly);
}
