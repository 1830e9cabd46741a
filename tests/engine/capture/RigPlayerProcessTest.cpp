#include "RigHarness.h"

#include "capture/EqBandDesign.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace capture::testing;
using wendmark::rigplayer::BandSet;
using wendmark::rigplayer::RigPlayer;

namespace
{
// Runs single chunks until the mix rests and nothing is pending, serving requests at once;
// returns the mix after every chunk.
std::vector<double> mixPath (RigHarness& h, int chunks)
{
    std::vector<double> path;
    for (int i = 0; i < chunks; ++i)
    {
        h.serve();
        h.run (h.player.hostSetup().maxBlock);
        path.push_back (h.player.slotStates().mix);
    }
    return path;
}

// Both captures of a two-capture dial loaded and warm, then the mix moved to slot A alone (at)
// or slot B alone: the dial stays between them, and a hard switch moves the position past it.
void settleBothAt (RigHarness& h, bool slotB)
{
    h.player.setControlValue ("gain", 5.0);
    h.settle();
    h.player.setSmoothing (false);
    h.player.setControlValue ("gain", slotB ? 5.0 : 4.9);
    h.settle (10);
}

void expectQuarterSteps (const std::vector<double>& path)
{
    for (std::size_t i = 1; i < path.size(); ++i)
        EXPECT_LE (std::abs (path[i] - path[i - 1]), 0.25 + 1e-12) << "chunk " << i;
}
} // namespace

TEST (RigPlayerProcess, playsTheWantedCapturesAtTheDialPositionAfterAWarmCrossfade)
{
    RigHarness h (dialUnit ({ 0, 10 }), { 1.0f, 3.0f });
    ASSERT_TRUE (h.player.setControlValue ("gain", 5.0));
    const auto& cells = h.player.handOver();
    ASSERT_EQ (cells.wanted.modelA.load(), 1u);
    ASSERT_EQ (cells.wanted.modelB.load(), 2u);

    // Nothing is loaded: slot 0 is audible at mix 0, so only silent slot 1 is asked for, at once.
    const auto first = h.run (64);
    EXPECT_EQ (cells.load.request.load(), (2u << 1) | 1u);
    EXPECT_EQ (first.back(), 0.0f) << "no model signal while both slots are cold";

    const auto path = mixPath (h, 40);
    expectQuarterSteps (path);
    EXPECT_DOUBLE_EQ (path.back(), 0.5);
    const auto& slots = h.player.slotStates();
    EXPECT_EQ (slots.slots[0].model, 1u);
    EXPECT_EQ (slots.slots[1].model, 2u);
    EXPECT_DOUBLE_EQ (slots.level, 1.0);
    EXPECT_FLOAT_EQ (h.player.shownMix(), 0.5f);
    EXPECT_NEAR (h.lastSample(), 0.5f * 1.0f + 0.5f * 3.0f, 1e-5f);
    EXPECT_EQ (h.allocations, 0);
}

TEST (RigPlayerProcess, walkingTheDialReloadsOnlyASlotThatCannotBeHeard)
{
    auto unit = dialUnit ({ 0, 10, 20 }, 20);
    RigHarness h (unit, { 1.0f, 2.0f, 4.0f });
    h.player.setControlValue ("gain", 3.0); // A = g0, B = g10, position 0.3
    h.settle();
    const auto& slots = h.player.slotStates();
    const auto& cells = h.player.handOver();
    ASSERT_NEAR (slots.mix, 0.3, 1e-6);

    // Past g10 the pair becomes (g20, g10): A changes while slot 0 is still heard.
    h.player.setControlValue ("gain", 13.0);
    ASSERT_EQ (cells.wanted.modelA.load(), 3u);
    ASSERT_EQ (cells.wanted.modelB.load(), 2u);
    std::vector<double> path;
    for (int i = 0; i < 3; ++i)
    {
        h.run (64);
        path.push_back (slots.mix);
        if (i < 2)
        {
            EXPECT_EQ (cells.load.request.load(), 0u) << "slot 0 is audible at mix " << path.back();
        }
    }
    EXPECT_NEAR (path[0], 0.55, 1e-6) << "only slot 1 holds its wanted model: the mix heads for 1";
    EXPECT_NEAR (path[2], 1.0, 1e-6);
    EXPECT_EQ (cells.load.request.load(), (3u << 1) | 0u) << "silent at last, slot 0 is asked for g20";

    h.settle();
    EXPECT_NEAR (slots.mix, 0.7, 1e-6);
    EXPECT_NEAR (h.lastSample(), 0.3f * 4.0f + 0.7f * 2.0f, 1e-5f);
    EXPECT_EQ (h.allocations, 0);
}

TEST (RigPlayerProcess, aFailedLoadIsNotAskedForAgainUntilTheWantedModelChanges)
{
    auto unit = dialUnit ({ 0, 10, 20 }, 20);
    RigHarness h (unit, { 1.0f, 2.0f, 4.0f });
    h.failing = { 2 };
    h.player.setControlValue ("gain", 5.0); // B = g10 fails
    h.run (64);
    ASSERT_TRUE (h.serve());
    const auto& slots = h.player.slotStates();
    for (int i = 0; i < 20; ++i)
    {
        h.run (64);
        EXPECT_NE (h.player.handOver().load.request.load(), (2u << 1) | 1u) << "chunk " << i;
        h.serve();
    }
    EXPECT_EQ (slots.slots[1].failed, 2u);
    EXPECT_FALSE (slots.slots[1].pending);

    // A dial position with another B clears the failure.
    h.failing.clear();
    h.player.setControlValue ("gain", 15.0); // (g20, g10) by parity: B stays g10
    h.player.setControlValue ("gain", 25.0);
    h.settle();
    EXPECT_EQ (slots.slots[1].failed, 0u);
    EXPECT_EQ (h.allocations, 0);
}

TEST (RigPlayerProcess, aSlotWarmsUpForItsPrewarmLatencyAndOneBlockAtAMismatchedRate)
{
    RigHarness h (dialUnit ({ 0, 10 }), { 1.0f, 3.0f }, 44100.0, 64, 2, 32);
    h.player.setControlValue ("gain", 10.0); // position 1: slot 1 plays alone
    h.run (64);
    ASSERT_TRUE (h.serve());

    const auto& stage = h.player.ownStage (1);
    const auto latency = stage.latencySamples();
    EXPECT_GT (latency, 0) << "the capture runs at 48 kHz behind a resampler";
    const auto expected = static_cast<std::int64_t> (std::ceil (stage.prewarmSamples() * 44100.0 / 48000.0)) + latency + 64;
    EXPECT_EQ (h.player.handOver().install.prewarm.load(), expected);

    // The slot is heard only once it has run its warm-up.
    const auto& slots = h.player.slotStates();
    int chunks = 0;
    while (slots.mix == 0.0 && chunks < 100)
    {
        h.run (64);
        ++chunks;
    }
    EXPECT_EQ (chunks, static_cast<int> ((expected + 63) / 64) + 1);
    EXPECT_EQ (slots.slots[1].prewarm, expected);

    h.settle();
    EXPECT_NEAR (h.lastSample(), 3.0f, 0.02f);
    EXPECT_EQ (h.allocations, 0);
}

TEST (RigPlayerProcess, aSlotSilentForTwoSecondsParksAndASelectionChangeWakesIt)
{
    RigHarness h (dialUnit ({ 0, 10 }), { 1.0f, 3.0f });
    h.player.setControlValue ("gain", 5.0);
    h.settle();
    h.player.setSmoothing (false); // both slots keep their captures, the position moves to 1: slot 0 goes silent
    const auto& slots = h.player.slotStates();
    const auto hold = std::llround (2.0 * 48000.0);
    int chunks = 0;
    while (! slots.slots[0].parked && chunks < 3000)
    {
        h.run (64);
        ++chunks;
    }
    ASSERT_TRUE (slots.slots[0].parked);
    // The mix needs two chunks to leave 0.5; the idle count starts once slot 0 has weight 0.
    EXPECT_EQ (chunks, static_cast<int> ((hold + 63) / 64) + 3);
    EXPECT_NEAR (h.lastSample(), 3.0f, 1e-5f);

    h.player.setSmoothing (true); // back to 0.5
    h.run (64);
    EXPECT_FALSE (slots.slots[0].parked);
    h.settle();
    EXPECT_NEAR (h.lastSample(), 2.0f, 1e-5f);
    EXPECT_EQ (h.allocations, 0);
}

TEST (RigPlayerProcess, aPlayingSlotGlidesToANewDelayAndASecondChangeWaits)
{
    RigHarness h (dialUnit ({ 0, 10 }), { 1.0f, 3.0f });
    h.player.setControlValue ("gain", 0.0);
    h.settle();
    ASSERT_EQ (h.player.slotStates().slots[0].model, 1u);
    const auto& line = h.player.slotDelayLine (0);

    h.player.publishSlotDelay (0, 1, 10);
    h.run (64);
    EXPECT_EQ (line.current, 10);
    EXPECT_EQ (line.rampLen, 480) << "10 ms at 48 kHz";
    h.settle (10);
    ASSERT_FALSE (line.gliding());

    h.player.publishSlotDelay (0, 1, 40);
    h.run (64);
    EXPECT_EQ (line.previous, 10);
    EXPECT_EQ (line.current, 40);
    h.player.publishSlotDelay (0, 1, 60);
    h.run (64);
    EXPECT_EQ (line.current, 40) << "a second change waits for the glide";
    EXPECT_EQ (line.target, 60);
    h.settle (8);
    EXPECT_EQ (line.current, 60);
    EXPECT_EQ (h.player.cleanBlend().delayLine (0).target, 60) << "the clean signal follows the model's delay";

    // A delay for a model the slot does not hold waits for its install.
    h.player.publishSlotDelay (0, 2, 5);
    h.settle (20);
    EXPECT_EQ (line.target, 60);
    EXPECT_EQ (h.allocations, 0);
}

TEST (RigPlayerProcess, badCallsChangeNothingButAreCounted)
{
    RigHarness h (dialUnit ({ 0, 10 }), { 1.0f, 3.0f });
    h.settle();
    std::vector<float> samples (64, 0.5f);
    float* pointers[] = { samples.data(), samples.data(), samples.data() };
    const auto& processCount = h.player.handOver().processCount;
    const auto before = processCount.load();
    kestrune::testing::ScopedAllocationCounter counter;
    h.player.process (pointers, 2, 0);
    h.player.process (pointers, 3, 64);
    h.player.process (pointers, -1, 64);
    h.player.process (nullptr, 2, 64);
    EXPECT_EQ (counter.count(), 0);
    EXPECT_EQ (processCount.load(), before + 4);
    EXPECT_EQ (samples, std::vector<float> (64, 0.5f));

    RigPlayer unprepared;
    unprepared.process (pointers, 1, 64);
    EXPECT_EQ (samples, std::vector<float> (64, 0.5f));
}

TEST (RigPlayerProcess, aLongCallRunsAsChunksOfThePreparedBlock)
{
    RigHarness h (dialUnit ({ 0, 10 }), { 1.0f, 3.0f });
    settleBothAt (h, false);
    ASSERT_DOUBLE_EQ (h.player.slotStates().mix, 0.0);
    h.player.setControlValue ("gain", 5.0); // the position moves to 1
    h.run (3 * 64 + 1);
    EXPECT_DOUBLE_EQ (h.player.slotStates().mix, 1.0) << "four chunks, a quarter each";
    EXPECT_EQ (h.allocations, 0);
}

TEST (RigPlayerProcess, aMonoHostOfAStereoPlayerReadsAndWritesOnlyItsChannel)
{
    RigHarness h (dialUnit ({ 0, 10 }), { 1.0f, 3.0f });
    settleBothAt (h, true);
    h.player.publishSlotDelay (1, 2, 7);
    h.settle (20);
    h.player.publishSlotDelay (1, 2, 0);
    h.settle (20);

    std::vector<float> left (64, 1.0f);
    std::vector<float> right (64, 0.25f);
    float* pointers[] = { left.data(), right.data() };
    h.player.process (pointers, 1, 64);
    EXPECT_EQ (right, std::vector<float> (64, 0.25f));
    EXPECT_NEAR (left.back(), 3.0f, 1e-5f);
    for (const int slot : { 0, 1 })
        for (const float v : h.player.slotDelayLine (slot).history[1])
            EXPECT_EQ (v, 0.0f) << "channel 1's history goes when the host drops to one channel";
    EXPECT_EQ (h.allocations, 0);
}

TEST (RigPlayerProcess, withNoUnitTheModelSignalFadesToSilenceWithinFourChunks)
{
    RigHarness h (dialUnit ({ 0, 10 }), { 1.0f, 3.0f });
    h.settle();
    ASSERT_GT (std::abs (h.lastSample()), 0.5f);
    h.player.unload();
    for (int i = 0; i < 4; ++i)
        h.run (64);
    EXPECT_EQ (h.lastSample(), 0.0f);
    EXPECT_EQ (h.player.slotStates().slots[0].model, 0u);
    EXPECT_EQ (h.allocations, 0);
}

namespace
{
BandSet peakingBands (int count, double gainDb)
{
    BandSet set;
    set.count = count;
    for (int i = 0; i < count; ++i)
        set.bands[static_cast<std::size_t> (i)] = wendmark::rigplayer::designEqBand (1, 60.0 * std::pow (1.25, i), 1.0, gainDb, 0.0, 48000.0);
    return set;
}

// A unit with every filter of the audio path: 48 dB/octave high-pass before and low-pass after
// the models, and bands on both sides.
RigUnit filteredUnit()
{
    auto unit = dialUnit ({ 0, 10 });
    unit.high_pass = { .hz = 30.0, .db_per_oct = 48, .placement = "pre" };
    unit.low_pass = { .hz = 8000.0, .db_per_oct = 48, .placement = "post" };
    return unit;
}
} // namespace

TEST (RigPlayerProcess, everyPathOfTheAudioThreadRunsWithoutAllocating)
{
    RigHarness h (filteredUnit(), { 1.0f, 3.0f });
    h.player.setControlValue ("gain", 5.0);
    h.settle();
    h.player.bandMailbox (0).post (peakingBands (24, 3.0));
    h.player.bandMailbox (1).post (peakingBands (24, -3.0));
    h.settle (10);
    h.player.setCleanShare (0.5f);
    h.settle (100);
    ASSERT_TRUE (h.player.cleanBlend().isActive());
    h.player.bandMailbox (0).post (peakingBands (12, 6.0)); // glides
    h.player.setSmoothing (false);                          // the position moves to 1
    h.settle (1600);                                        // parks slot 0
    ASSERT_TRUE (h.player.slotStates().slots[0].parked);
    h.player.setControlValue ("gain", 3.0); // unparks
    h.settle (40);
    h.player.setCleanShare (0.0f);
    h.settle (200);
    EXPECT_FALSE (h.player.cleanBlend().isActive());
    h.player.unload(); // reset request
    h.settle (10);
    h.player.reset();
    h.run (64, 1.0f, 1);
    EXPECT_EQ (h.allocations, 0);
}

TEST (RigPlayerProcess, aBurstOfNonFiniteInputPassesWithinOneCleaningCycle)
{
    RigHarness h (filteredUnit(), { 1.0f, 3.0f }, 48000.0, 256);
    h.player.setControlValue ("gain", 5.0);
    h.player.bandMailbox (0).post (peakingBands (24, 3.0));
    h.player.bandMailbox (1).post (peakingBands (24, -3.0));
    h.player.setCleanShare (0.5f);
    for (int i = 0; i < 200; ++i)
    {
        h.serve();
        h.run (256);
    }
    ASSERT_TRUE (h.player.cleanBlend().isActive());

    const int n = 1024;
    std::array<std::vector<float>, 2> block;
    for (auto& channel : block)
    {
        channel.resize (n);
        for (int k = 0; k < n; ++k)
            channel[static_cast<std::size_t> (k)] = 0.3f * static_cast<float> (std::sin (2.0 * std::numbers::pi * 220.0 * k / 48000.0));
        for (int k = 100; k < 110; ++k)
            channel[static_cast<std::size_t> (k)] = k % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    }
    float* pointers[] = { block[0].data(), block[1].data() };
    h.player.process (pointers, 2, n);
    for (const auto& channel : block)
        for (int k = 110 + 64; k < n; ++k)
            ASSERT_TRUE (std::isfinite (channel[static_cast<std::size_t> (k)])) << "sample " << k;
    EXPECT_GT (std::abs (block[0].back()) + std::abs (block[0][n - 50]), 0.0f);
}
