#include "RigUnits.h"

#include "capture/RigPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace capture::testing;
using wendmark::rigplayer::Alignment;
using wendmark::rigplayer::CleanMatch;
using wendmark::rigplayer::RigPlayer;

namespace
{
RigUnit unitOf (const std::vector<std::string>& names)
{
    std::vector<CaptureFile> files;
    for (const auto& name : names)
        files.push_back (captureAt (name, { { "take", name } }));
    std::vector<std::string> values (names);
    return namUnit ({ controlOf ("take", Control::channel, values) }, files);
}

Alignment lagsOf (std::map<std::string, int> lags, bool fromInput = false)
{
    Alignment alignment;
    alignment.lags = std::move (lags);
    alignment.lagsFromInput = fromInput;
    return alignment;
}
} // namespace

TEST (RigPlayerDelays, aModelIsDelayedToLineUpWithTheSlowestModelOfItsUnit)
{
    const struct
    {
        const char* what;
        Alignment alignment;
        double hostRate;
        std::uint64_t model;
        std::uint32_t delay;
    } cases[] = {
        { "the faster model, lags counted at 48 kHz on a 96 kHz host", lagsOf ({ { "a", 10 }, { "b", 30 } }), 96000.0, 1, 40 },
        { "the slowest model", lagsOf ({ { "a", 10 }, { "b", 30 } }), 96000.0, 2, 0 },
        { "no model", lagsOf ({ { "a", 10 }, { "b", 30 } }), 96000.0, 0, 0 },
        { "a model beyond the unit", lagsOf ({ { "a", 10 }, { "b", 30 } }), 96000.0, 3, 0 },
        { "a model without a lag", lagsOf ({ { "b", 30 } }), 96000.0, 1, 0 },
        { "200 host samples are held at 128", lagsOf ({ { "a", 0 }, { "b", 100 } }), 96000.0, 1, 128 },
        { "lags from the input", lagsOf ({ { "a", 10 }, { "b", 30 } }, true), 96000.0, 1, 40 },
        { "lags from the input, the slowest", lagsOf ({ { "a", 10 }, { "b", 30 } }, true), 96000.0, 2, 0 },
        { "lags from the input, held at 128", lagsOf ({ { "a", -200 }, { "b", 30 } }, true), 44100.0, 1, 128 },
        { "lags from the input, a model without one", lagsOf ({ { "b", 30 } }, true), 44100.0, 1, 0 },
    };
    for (const auto& c : cases)
    {
        RigPlayer player;
        player.prepare (c.hostRate, 64, 1);
        player.loadUnit (unitOf ({ "a", "b" }), {}, c.alignment);
        EXPECT_EQ (player.delayOfModel (c.model, player.ownStage (0)), c.delay) << c.what;
    }

    // Lags at two rates: the one counted at 44.1 kHz lasts longer.
    const auto rateOf = [] (const std::string& key) { return key == "slow" ? 44100.0 : key == "none" ? 0.0
                                                                                                     : 48000.0; };
    const std::map<std::string, int> lags { { "slow", 100 }, { "fast", 100 }, { "none", 96 } };
    EXPECT_NEAR (RigPlayer::delayFromLags (lags, "fast", rateOf, 48000.0), 48000.0 * (100.0 / 44100.0 - 100.0 / 48000.0), 1e-9);
    EXPECT_NEAR (RigPlayer::delayFromLags (lags, "none", rateOf, 48000.0), 48000.0 * (100.0 / 44100.0) - 96.0, 1e-9);
    EXPECT_EQ (RigPlayer::delayFromLags (lags, "slow", rateOf, 48000.0), 0.0);
    EXPECT_EQ (RigPlayer::delayFromLags (lags, "other", rateOf, 48000.0), 0.0);
    EXPECT_EQ (RigPlayer::delayFromLags (lags, "fast", rateOf, 0.0), 0.0);
}

TEST (RigPlayerDelays, theDelayTableHoldsEachModelsLagPolarityAndAllPasses)
{
    Alignment alignment = lagsOf ({ { "a", 10 }, { "d", 3000 } });
    alignment.inputLags = { { "b", 20 }, { "c", 999 } };
    alignment.inverted = { { "e", true }, { "c", false } };
    alignment.cleanMatches = { { "c", CleanMatch { 100, true, { 1000.0, 0.0 }, 0.0 } },
                               { "f", CleanMatch { 441, false, { 47040.0, 500.0 }, 44100.0 } } };

    RigPlayer player;
    player.prepare (96000.0, 64, 2);
    player.loadUnit (unitOf ({ "a", "b", "c", "d", "e", "f" }), {}, alignment);
    auto carried = player.alignmentCarry();
    carried.lagOffset = 5; // kept when the same rig is loaded again with the same lags
    player.setAlignmentCarry (carried);
    player.loadUnit (unitOf ({ "a", "b", "c", "d", "e", "f" }), {}, alignment);

    const auto* table = player.handOver().liveDelayTable.load();
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->size, 16u) << "a table holds at least 16 models";
    const double t = std::tan (std::numbers::pi * 1000.0 / 96000.0);
    const struct
    {
        const char* what;
        std::int32_t delay;
        std::uint8_t inverted;
        float allpass0, allpass1;
    } expected[] = {
        { "a: lag plus the offset, at 48 kHz", 30, 0, 1.0f, 1.0f },
        { "b: the input lag replaces lag and offset", 40, 0, 1.0f, 1.0f },
        { "c: the clean match replaces both", 200, 1, static_cast<float> ((t - 1.0) / (t + 1.0)), 1.0f },
        { "d: 6010 samples are held at 2048", 2048, 0, 1.0f, 1.0f },
        { "e: only the offset, inverted", 10, 1, 1.0f, 1.0f },
        { "f: a clean match counted at 44.1 kHz; a corner at 0.49 of the rate is none", 960, 0, 1.0f,
          static_cast<float> ((std::tan (std::numbers::pi * 500.0 / 96000.0) - 1.0) / (std::tan (std::numbers::pi * 500.0 / 96000.0) + 1.0)) },
    };
    for (std::size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& e = expected[i];
        EXPECT_EQ (table->delays[i].load(), e.delay) << e.what;
        EXPECT_EQ (table->inverted[i].load(), e.inverted) << e.what;
        EXPECT_FLOAT_EQ (table->allpass[2 * i].load(), e.allpass0) << e.what;
        EXPECT_FLOAT_EQ (table->allpass[2 * i + 1].load(), e.allpass1) << e.what;
    }
    EXPECT_EQ (table->delays[6].load(), 0);
    EXPECT_EQ (table->allpass[13].load(), 1.0f);
}

TEST (RigPlayerDelays, aReplacedTableIsFreedOnlyAfterTheNextProcessCall)
{
    std::vector<std::string> names;
    for (int i = 0; i < 17; ++i)
        names.push_back (std::to_string (i) + "m");

    RigPlayer player;
    player.prepare (48000.0, 64, 2);
    player.loadUnit (unitOf ({ "a" }), {}, lagsOf ({ { "a", 7 } }));
    const auto& live = player.handOver().liveDelayTable;
    const auto& tables = player.delayTables();
    const auto* first = live.load();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->delays[0].load(), 7);

    // Up to 16 models the table is filled in place.
    player.loadUnit (unitOf ({ "b", "c" }), {}, lagsOf ({ { "c", 9 } }));
    EXPECT_EQ (live.load(), first);
    EXPECT_EQ (first->delays[1].load(), 9);
    EXPECT_TRUE (tables.retired.empty());

    player.loadUnit (unitOf (names), {}, lagsOf ({ { "16m", 3 } }));
    const auto* second = live.load();
    EXPECT_NE (second, first);
    EXPECT_EQ (second->size, 17u);
    EXPECT_EQ (second->delays[16].load(), 3);
    ASSERT_EQ (tables.retired.size(), 1u);

    // The audio thread may still read the old table until it starts another process call.
    player.collectGarbage();
    ASSERT_EQ (tables.retired.size(), 1u);
    EXPECT_EQ (first->size, 16u);
    player.process (nullptr, 0, 0); // the next process call counts itself first, whatever it is asked
    player.collectGarbage();
    EXPECT_TRUE (tables.retired.empty());
    EXPECT_EQ (tables.built.get(), second);
}

TEST (RigPlayerDelays, preparingBuildsTheTableEvenWithoutAUnit)
{
    RigPlayer player;
    player.prepare (48000.0, 64, 2);
    const auto* table = player.handOver().liveDelayTable.load();
    ASSERT_NE (table, nullptr) << "the audio thread finds a table from the first block on";
    EXPECT_EQ (table->size, 16u);
    EXPECT_EQ (table->delays[0].load(), 0);
    EXPECT_EQ (table->allpass[0].load(), 1.0f);

    // A unit loaded later fills the same table in place.
    player.loadUnit (unitOf ({ "a" }), {}, lagsOf ({ { "a", 7 } }));
    EXPECT_EQ (player.handOver().liveDelayTable.load(), table);
    EXPECT_EQ (table->delays[0].load(), 7);
    EXPECT_TRUE (player.delayTables().retired.empty());
}
