#include "RigUnits.h"
#include "StageFixtures.h"

#include "capture/RigPlayer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace capture::testing;
using wendmark::rigplayer::RigPlayer;

namespace
{
constexpr int block = 128;

// A player on a dial of captures at 0, 5 and 10 whose files read from bytesOf, counting reads.
struct LoadingPlayer
{
    RigPlayer player;
    std::map<std::string, std::vector<std::byte>> files;
    int reads = 0;

    LoadingPlayer()
    {
        player.prepare (48000.0, block, 1);
        load();
    }

    void load()
    {
        player.loadUnit (dialUnit ({ 0, 5, 10 }), [this] (const std::string& name) {
            ++reads;
            const auto found = files.find (name);
            return found != files.end() ? found->second : std::vector<std::byte> {};
        },
                         {});
    }

    // The request the audio thread posts, served in place of the pool.
    void serve (std::uint64_t model, int slot)
    {
        ASSERT_TRUE (player.postLoadRequest (model, slot));
        auto job = player.takeLoadJob();
        ASSERT_TRUE (job.has_value());
        player.onLoaded (RigPlayer::runLoadJob (std::move (*job)));
    }
};
} // namespace

TEST (RigPlayerLoading, aRequestForAModelTheUnitDoesNotHaveFailsItsSlotAtOnce)
{
    LoadingPlayer p;
    const std::pair<std::uint64_t, int> requests[] { { 0, 1 }, { 4, 0 }, { 4, 1 } }; // model, slot
    const auto& load = p.player.handOver().load;
    for (const auto& [model, slot] : requests)
    {
        p.player.takeLoadFailed();
        ASSERT_TRUE (p.player.postLoadRequest (model, slot));
        EXPECT_FALSE (p.player.takeLoadJob().has_value());
        EXPECT_EQ (load.request.load(), 0u);
        EXPECT_EQ (load.failed.load(), slot + 1);
        EXPECT_FALSE (p.player.loadInFlight());
    }
}

TEST (RigPlayerLoading, aJobCarriesItsModelAndTheSetupAndOnlyOneIsOutAtATime)
{
    LoadingPlayer p;
    ASSERT_TRUE (p.player.postLoadRequest (2, 1));
    const auto job = p.player.takeLoadJob();
    ASSERT_TRUE (job.has_value());
    EXPECT_EQ (job->slot, 1);
    EXPECT_EQ (job->model, 2u);
    EXPECT_EQ (job->key, "g5.nam");
    EXPECT_EQ (job->bytes, nullptr);
    EXPECT_EQ (job->hostRate, 48000.0);
    EXPECT_EQ (job->maxBlock, block);
    EXPECT_EQ (job->channels, 1);
    EXPECT_EQ (job->generation, p.player.appliedUnit().generation);
    EXPECT_TRUE (p.player.loadInFlight());
    EXPECT_EQ (p.player.handOver().load.request.load(), 5u) << "the request stays while its job runs";
    EXPECT_FALSE (p.player.takeLoadJob().has_value());
}

TEST (RigPlayerLoading, aLoadedModelGoesLiveWithItsWarmUpAndIsReadOnlyOnce)
{
    struct Case
    {
        int receptiveField;
        std::int64_t warmup;
    };
    for (const auto& c : { Case { 0, 0 }, Case { 33, 32 + block } })
    {
        LoadingPlayer p;
        p.files["g5.nam"] = captureBytes ({ .receptiveField = c.receptiveField });
        p.serve (2, 1);
        const auto& cells = p.player.handOver();
        EXPECT_EQ (&p.player.liveStage (1), &p.player.ownStage (1));
        EXPECT_TRUE (p.player.ownStage (1).hasModel());
        EXPECT_TRUE (cells.install.pending.load());
        EXPECT_EQ (cells.install.slot.load(), 1u);
        EXPECT_EQ (cells.install.model.load(), 2u);
        EXPECT_EQ (cells.install.prewarm.load(), c.warmup) << c.receptiveField;
        EXPECT_EQ (cells.load.request.load(), 0u);
        EXPECT_EQ (p.player.appliedUnit().modelRates[1], 48000.0);

        p.serve (2, 0);
        EXPECT_EQ (p.reads, 1) << "the second load carries the bytes the first read";
        EXPECT_TRUE (p.player.ownStage (0).hasModel());
    }
}

TEST (RigPlayerLoading, aMissingOrBrokenCaptureFailsItsSlotWhichKeepsItsModel)
{
    LoadingPlayer p;
    p.files["g0.nam"] = captureBytes ({});
    p.files["g10.nam"] = { std::byte { 'x' } };
    p.serve (1, 0);
    p.player.takePendingInstall();

    const auto& cells = p.player.handOver();
    for (const std::uint64_t model : { 2u, 3u }) // g5 is missing, g10 is no capture
    {
        p.player.takeLoadFailed();
        p.serve (model, 0);
        EXPECT_EQ (cells.load.failed.load(), 1);
        EXPECT_EQ (cells.load.request.load(), 0u);
        EXPECT_FALSE (cells.install.pending.load());
        EXPECT_TRUE (p.player.ownStage (0).hasModel()) << "slot A still sounds its model";
        EXPECT_FALSE (p.player.loadInFlight());
    }
}

TEST (RigPlayerLoading, aResultForAnEarlierUnitIsDropped)
{
    LoadingPlayer p;
    p.files["g5.nam"] = captureBytes ({});
    ASSERT_TRUE (p.player.postLoadRequest (2, 0));
    auto job = p.player.takeLoadJob();
    ASSERT_TRUE (job.has_value());
    auto loaded = RigPlayer::runLoadJob (std::move (*job));
    ASSERT_NE (loaded.prepared, nullptr);

    p.load(); // another unit while the job was building
    p.player.onLoaded (std::move (loaded));
    EXPECT_FALSE (p.player.loadInFlight());
    EXPECT_FALSE (p.player.handOver().install.pending.load());
    EXPECT_FALSE (p.player.ownStage (0).hasModel());
    EXPECT_EQ (p.player.appliedUnit().models[1].bytes, nullptr);
}

TEST (RigPlayerLoading, makingAStageLiveWithLagsFromInputAlignsBothSlots)
{
    LoadingPlayer p;
    wendmark::rigplayer::Alignment alignment;
    alignment.lagsFromInput = true;
    alignment.lags = { { "g0.nam", 0 }, { "g5.nam", 20 }, { "g10.nam", 30 } };
    auto unit = dialUnit ({ 0, 5, 10 });
    p.files["g5.nam"] = captureBytes ({});
    p.player.loadUnit (
        unit, [&] (const std::string& n) { return p.files[n]; }, alignment);
    p.player.setControlValue ("gain", 5.0);
    const int slot = p.player.stagePair().fileA == 1 ? 0 : 1;
    p.serve (2, slot);
    const auto word = p.player.handOver().wanted.slotDelay[static_cast<std::size_t> (slot)].load();
    EXPECT_EQ (word >> 32, 2u);
    EXPECT_EQ (word & 0xffffffffu, 10u) << "g5 waits 10 samples for the slowest capture";
}
