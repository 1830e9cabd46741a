#include "StageFixtures.h"

#include "capture/NamStage.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using wendmark::nam::NamStage;

TEST (NamStage, matchesModelRatesToHostRates)
{
    const struct
    {
        double host, model;
        double modelRate;
        bool resample;
        int latency;
    } cases[] = {
        { 48000.0, 48000.0, 48000.0, false, 0 },
        { 48000.0, 48000.3, 48000.3, false, 0 },
        { 48000.0, 0.0, 48000.0, false, 0 },
        { 48000.0, -1.0, 48000.0, false, 0 },
        { 44100.0, 48000.0, 48000.0, true, 61 }, // 44100 × 32 / 48000 + 32 = 61.4
        { 44100.0, 0.0, 48000.0, true, 61 },
        { 96000.0, 48000.0, 48000.0, true, 96 },
        { 88200.0, 48000.0, 48000.0, true, 91 }, // 90.8
        { 47999.0, 48000.0, 48000.0, true, 64 },
        { 48000.4, 48000.0, 48000.0, false, 0 },
    };
    for (const auto& c : cases)
    {
        const auto match = NamStage::rateMatch (c.host, c.model);
        EXPECT_EQ (match.modelRate, c.modelRate) << c.host << " " << c.model;
        EXPECT_EQ (match.resample, c.resample) << c.host << " " << c.model;
        EXPECT_EQ (match.latency, c.latency) << c.host << " " << c.model;
    }
}

TEST (NamStage, acceptsOnlyModelRatesWithinHalfAHertzOf48k)
{
    for (const double rate : { 48000.0, 48000.4, 47999.5, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_TRUE (NamStage::acceptsModelRate (rate)) << rate;
    for (const double rate : { 48000.6, 47999.4, 44100.0, 96000.0, std::numeric_limits<double>::infinity() })
        EXPECT_FALSE (NamStage::acceptsModelRate (rate)) << rate;
}

TEST (NamStage, reportsTheLargestLatencyAnAcceptedModelCanHave)
{
    EXPECT_EQ (NamStage::maxLatencySamples (96000.0), 96);
    EXPECT_EQ (NamStage::maxLatencySamples (44100.0), 61);
    EXPECT_EQ (NamStage::maxLatencySamples (192000.0), 160);
    for (const double host : { 44100.0, 88200.0, 96000.0, 192000.0 })
        for (const double model : { 47999.5, 48000.0, 48000.5 })
            EXPECT_LE (NamStage::rateMatch (host, model).latency, NamStage::maxLatencySamples (host));
}

namespace
{
using capture::testing::Block;
using capture::testing::buildSlot;
using capture::testing::CaptureSpec;
using capture::testing::TestFir;
using kestrune::testing::ScopedAllocationCounter;

// process under an allocation guard: the audio thread must never allocate.
bool play (NamStage& stage, float* const* channels, int numChannels, int numSamples, bool applyGain = true)
{
    ScopedAllocationCounter counter;
    const bool result = stage.process (channels, numChannels, numSamples, applyGain);
    EXPECT_EQ (counter.count(), 0);
    return result;
}

// A stage at 48 kHz with a capture whose lanes owe 1000 samples of silence after playing.
constexpr int drainTotal = 1000;
const CaptureSpec draining { .receptiveField = drainTotal + 1 };

void installInto (NamStage& stage, const CaptureSpec& spec, double rate = 48000.0, int block = 256, int channels = 2)
{
    stage.prepare (rate, block, channels);
    ASSERT_TRUE (stage.install (buildSlot (spec, rate, block, channels)));
}
} // namespace

TEST (NamStage, playsTheSignalThroughUntouchedWithoutAModel)
{
    NamStage stage;
    Block block (300);
    const auto before = block.data;
    EXPECT_TRUE (play (stage, block.pointers(), 2, 300));
    EXPECT_EQ (block.data, before);
    EXPECT_FALSE (stage.hasModel());
    EXPECT_EQ (stage.latencySamples(), 0);
}

TEST (NamStage, refusesBadCallsAndLeavesTheSamplesAlone)
{
    NamStage stage;
    stage.prepare (48000.0, 256, 2);
    ASSERT_TRUE (stage.install (buildSlot ({ .taps = { 0.5f } }, 48000.0, 256, 1)));
    NamStage mono;
    mono.prepare (48000.0, 256, 1);
    ASSERT_TRUE (mono.install (buildSlot ({ .taps = { 0.5f } }, 48000.0, 256, 1)));

    Block block (64);
    const auto before = block.data;
    const struct
    {
        const char* what;
        NamStage& stage;
        bool nullArray;
        int channels, samples;
    } cases[] = {
        { "a null channel array with work to do", stage, true, 1, 64 },
        { "a negative sample count", stage, false, 1, -1 },
        { "a negative channel count", stage, false, -1, 64 },
        { "three channels", stage, false, 3, 64 },
        { "two channels on a stage prepared for one", mono, false, 2, 64 },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (play (c.stage, c.nullArray ? nullptr : block.pointers(), c.channels, c.samples)) << c.what;
        EXPECT_EQ (block.data, before) << c.what;
    }
    EXPECT_TRUE (play (stage, nullptr, 0, 64)) << "no channels need no array";
    EXPECT_TRUE (play (stage, block.pointers(), 2, 0));
    EXPECT_EQ (block.data, before);
}

TEST (NamStage, zeroChannelsDrainEachIdleLaneByAtMostOneChunkPerChunk)
{
    NamStage stage;
    installInto (stage, draining);

    const auto drained = stage.drainedSamples();
    EXPECT_TRUE (play (stage, nullptr, 0, 600));
    EXPECT_EQ (stage.drainedSamples(), drained) << "lanes that never played owe nothing";

    Block block (100);
    EXPECT_TRUE (play (stage, block.pointers(), 2, 100));
    // Chunks of 256, 256 and 88 samples: each lane pays one chunk per chunk of the block.
    for (const std::int64_t expected : { 2 * 600, 2 * 400, 0 })
    {
        const auto before = stage.drainedSamples();
        EXPECT_TRUE (play (stage, nullptr, 0, 600));
        EXPECT_EQ (stage.drainedSamples() - before, expected);
    }
}

TEST (NamStage, aSwitchToMonoDrainsTheSecondLaneAcrossTheFollowingBlocks)
{
    for (const bool recurrent : { false, true })
    {
        NamStage stage;
        auto spec = draining;
        spec.recurrent = recurrent;
        installInto (stage, spec);
        ASSERT_EQ (stage.liveNetworks(), 2);

        Block stereo (100);
        EXPECT_TRUE (play (stage, stereo.pointers(), 2, 100));
        std::int64_t owed = 0;
        for (int i = 0; i < 6; ++i)
        {
            const auto before = stage.drainedSamples();
            Block mono (300, 1);
            EXPECT_TRUE (play (stage, mono.pointers(), 1, 300));
            owed += stage.drainedSamples() - before;
        }

        // The LSTM tucked into the config makes the field uncertain: 48000 more samples of prewarm
        // and 2048 more of drain.
        const std::int64_t total = recurrent ? 48000 + drainTotal + 2048 : drainTotal;
        if (! recurrent)
        {
            EXPECT_EQ (owed, total) << "lane 1 owed its whole drain, paid 300 samples per mono block";
        }

        // A reset pays what is still owed: lane 0 played; lane 1 of a recurrent capture stays dirty
        // once it has played, so every flush drains it in full.
        const auto cleared = stage.clearedSamples();
        stage.reset();
        EXPECT_EQ (stage.clearedSamples() - cleared, recurrent ? 2 * total : total) << "recurrent " << recurrent;
    }
}

TEST (NamStage, aFullRetireListDefersThePublishUntilTheAudioThreadHasMovedOn)
{
    NamStage stage;
    stage.prepare (48000.0, 64, 2);
    const int networksBefore = TestFir::alive();

    // No process call yet: every replaced slot stays stamped at or above the counter.
    for (int i = 0; i <= 64; ++i)
        ASSERT_TRUE (stage.install (buildSlot ({ .loudness = -20.0 - i }, 48000.0, 64, 2)));
    EXPECT_DOUBLE_EQ (stage.modelLoudness(), -20.0 - 64) << "64 slots retired, the 65th live";

    ASSERT_TRUE (stage.install (buildSlot ({ .loudness = -100.0 }, 48000.0, 64, 2)));
    EXPECT_DOUBLE_EQ (stage.modelLoudness(), -84.0) << "the 66th waits";
    EXPECT_FALSE (stage.collectGarbage());

    // A second install before the publish replaces the waiting slot: only the newest plays.
    const int beforeReplacing = TestFir::alive();
    ASSERT_TRUE (stage.install (buildSlot ({ .loudness = -110.0 }, 48000.0, 64, 2)));
    EXPECT_EQ (TestFir::alive(), beforeReplacing) << "the replaced pending slot's two networks are freed at once";

    Block block (64);
    EXPECT_TRUE (play (stage, block.pointers(), 2, 64));
    EXPECT_TRUE (stage.collectGarbage());
    EXPECT_DOUBLE_EQ (stage.modelLoudness(), -110.0);
    EXPECT_EQ (TestFir::alive(), networksBefore + 2 + 2) << "the retired slots are freed; the new one and the one it replaced remain";

    EXPECT_TRUE (play (stage, block.pointers(), 2, 64));
    EXPECT_FALSE (stage.collectGarbage()) << "nothing was pending";
    EXPECT_EQ (TestFir::alive(), networksBefore + 2);
    EXPECT_TRUE (stage.clearModel());
    EXPECT_FALSE (stage.hasModel());
    EXPECT_TRUE (play (stage, block.pointers(), 2, 64));
    stage.collectGarbage();
    EXPECT_EQ (TestFir::alive(), networksBefore);
}

TEST (NamStage, prepareTakesBlocksOfOneForZeroAndTwoChannelsForThree)
{
    NamStage stage;
    stage.prepare (48000.0, 0, 3);
    const auto delayByOne = capture::testing::captureBytes ({ .taps = { 0.0f, 1.0f } });
    ASSERT_TRUE (stage.loadModelFromMemory (delayByOne.data(), delayByOne.size(), 0.0f));
    EXPECT_EQ (stage.liveNetworks(), 2);

    Block block (7);
    const auto input = block.data;
    EXPECT_TRUE (play (stage, block.pointers(), 2, 7));
    for (int c = 0; c < 2; ++c)
        for (int i = 1; i < 7; ++i)
            EXPECT_FLOAT_EQ (block.channel (c)[static_cast<std::size_t> (i)], input[static_cast<std::size_t> (c)][static_cast<std::size_t> (i - 1)]);
}

TEST (NamStage, acceptsOnlyCapturesStoredAtFortyEightKilohertz)
{
    EXPECT_NE (buildSlot ({ .sampleRate = 48000.4 }, 48000.0, 256, 2), nullptr);
    EXPECT_EQ (buildSlot ({ .sampleRate = 44100 }, 48000.0, 256, 2), nullptr);
    EXPECT_EQ (NamStage::networksOf (buildSlot ({ .sampleRate = 44100 }, 48000.0, 256, 2)), 0);

    NamStage stage;
    ASSERT_TRUE (stage.install (buildSlot ({ .sampleRate = nullptr }, 48000.0, 512, 2)));
    EXPECT_DOUBLE_EQ (stage.modelSampleRate(), -1.0) << "a capture without a rate plays as 48 kHz";

    const std::vector<std::byte> garbage (40, std::byte { 'x' });
    EXPECT_EQ (NamStage::prepareModel (garbage.data(), garbage.size(), 48000.0, 256, 0.0f, 2, NamStage::Warm::Full), nullptr);
    EXPECT_EQ (NamStage::prepareModel (nullptr, 48000.0, 256, 0.0f, 2, NamStage::Warm::Full), nullptr);
    EXPECT_FALSE (stage.install ({}));
    EXPECT_TRUE (stage.hasModel());
}

TEST (NamStage, levelsEveryCaptureToMinusEighteenDecibelsPlusTheTrim)
{
    const struct
    {
        std::optional<double> loudness;
        float trimDb;
        bool applyGain;
        double gainDb;
        bool levelled = true;
    } cases[] = {
        { std::nullopt, 0.0f, true, 0.0, false },
        { -10.0, 0.0f, true, -8.0 },
        { -18.0, 3.0f, true, 3.0 },
        { -24.0, -1.5f, true, 4.5 },
        { -10.0, 6.0f, false, 0.0 },
        // A corrupt loudness whose levelling gain is not finite counts as none: only the trim.
        { -1e30, 2.0f, true, 2.0, false },
        { -1e300, 0.0f, true, 0.0, false },
        { 1e300, -3.0f, true, -3.0, false },
    };
    for (const auto& c : cases)
    {
        NamStage stage;
        ASSERT_TRUE (stage.install (buildSlot ({ .loudness = c.loudness }, 48000.0, 512, 2, c.trimDb)));
        EXPECT_EQ (stage.modelHasLoudness(), c.levelled) << c.loudness.value_or (0.0);
        Block block (50);
        const auto input = block.data;
        EXPECT_TRUE (play (stage, block.pointers(), 2, 50, c.applyGain));
        for (int i = 0; i < 50; ++i)
            EXPECT_NEAR (block.channel (1)[static_cast<std::size_t> (i)], input[1][static_cast<std::size_t> (i)] * std::pow (10.0, c.gainDb / 20.0), 1e-6)
                << c.gainDb;
    }
}

TEST (NamStage, aMonoBuiltSlotBuildsItsSecondNetworkWhenInstalledForStereo)
{
    NamStage stage;
    stage.prepare (48000.0, 128, 2);
    auto handle = buildSlot ({ .taps = { 2.0f }, .loudness = -18.0 }, 48000.0, 128, 1);
    ASSERT_EQ (NamStage::networksOf (handle), 1);
    ASSERT_TRUE (stage.install (std::move (handle)));
    EXPECT_EQ (stage.liveNetworks(), 2);

    Block block (40);
    const auto input = block.data;
    EXPECT_TRUE (play (stage, block.pointers(), 2, 40));
    EXPECT_FLOAT_EQ (block.channel (1)[17], 2.0f * input[1][17]);

    // When the kept capture no longer builds, the install fails and the old model stays.
    auto bytes = std::make_shared<std::vector<std::byte>> (capture::testing::captureBytes ({ .loudness = -30.0 }));
    auto broken = NamStage::prepareModel (std::shared_ptr<const std::vector<std::byte>> (bytes), 48000.0, 128, 0.0f, 1, NamStage::Warm::Light);
    ASSERT_EQ (NamStage::networksOf (broken), 1);
    bytes->assign (bytes->size(), std::byte { ' ' });
    EXPECT_FALSE (stage.install (std::move (broken)));
    EXPECT_DOUBLE_EQ (stage.modelLoudness(), -18.0);
    EXPECT_EQ (stage.liveNetworks(), 2);
}

TEST (NamStage, resamplesAtAnotherHostRateWithTheLatencyItReports)
{
    for (const double host : { 44100.0, 96000.0 })
    {
        NamStage stage;
        stage.prepare (host, 100, 1);
        ASSERT_TRUE (stage.install (buildSlot ({}, 48000.0, 512, 1)));
        const auto expected = NamStage::rateMatch (host, 48000.0).latency;
        EXPECT_EQ (stage.latencySamples(), expected);

        // A 440 Hz sine comes back delayed by 32 host samples and 32 model samples.
        const double delay = 32.0 + 32.0 * host / 48000.0;
        const double w = 2.0 * 3.14159265358979 * 440.0 / host;
        std::vector<float> samples (4000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float> (std::sin (w * static_cast<double> (i)));
        for (std::size_t start = 0; start < samples.size(); start += 100)
        {
            float* channel = samples.data() + start;
            ASSERT_TRUE (play (stage, &channel, 1, 100));
        }
        EXPECT_NEAR (delay, expected, 0.5);
        for (std::size_t i = 1000; i < samples.size(); ++i)
            ASSERT_NEAR (samples[i], std::sin (w * (static_cast<double> (i) - delay)), 2e-3) << host << " " << i;
    }
}

// Hosts announce blocks far longer than they play (Ardour: 8192 samples to an LV2 plug-in): a
// stage prepared for one sizes its slot as for the largest chunk, and a block of that length plays
// in chunks as short blocks would, at the capture's rate and resampled.
TEST (NamStage, aHostsLongestBlockTakesTheMemoryOfTheLargestChunkAndPlaysAsShortBlocksDo)
{
    constexpr int announced = 8192;
    const CaptureSpec spec { .taps = { 0.6f, -0.3f, 0.2f, 0.1f }, .receptiveField = 64 };
    for (const double host : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (host);
        const auto installed = [&] (NamStage& stage, int block) {
            ScopedAllocationCounter counter;
            stage.prepare (host, block, 2);
            EXPECT_TRUE (stage.install (buildSlot (spec, host, block, 2)));
            return counter.bytes();
        };
        NamStage chunks, longBlocks, shortBlocks;
        const auto chunkBytes = installed (chunks, NamStage::largestChunk);
        EXPECT_LE (installed (longBlocks, announced), chunkBytes);
        installed (shortBlocks, 256);

        Block whole (announced);
        Block pieces (announced);
        EXPECT_TRUE (play (longBlocks, whole.pointers(), 2, announced));
        for (int offset = 0; offset < announced; offset += 256)
        {
            float* channels[] { pieces.channel (0).data() + offset, pieces.channel (1).data() + offset };
            ASSERT_TRUE (play (shortBlocks, channels, 2, 256));
        }
        // Resampled, the chunks round differently from the short blocks, by a float's last bit.
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < static_cast<std::size_t> (announced); ++i)
                ASSERT_NEAR (whole.channel (c)[i], pieces.channel (c)[i], 1e-6f) << "channel " << c << " sample " << i;
    }
}
