#include "RigUnits.h"

#include "capture/RigPlayer.h"

#include <gtest/gtest.h>

using namespace capture::testing;
using wendmark::rigplayer::Alignment;
using wendmark::rigplayer::AlignmentCarry;
using wendmark::rigplayer::alignmentOf;
using wendmark::rigplayer::CaptureSet;
using wendmark::rigplayer::CleanMatchSpec;
using wendmark::rigplayer::RigPlayer;

namespace
{
CaptureSet filesWith (std::vector<CaptureFile> files)
{
    CaptureSet set;
    set.files = std::move (files);
    return set;
}

CaptureFile file (std::string name, std::optional<int> lag, std::optional<int> inputLag = {})
{
    CaptureFile f;
    f.file = std::move (name);
    f.lag_samples = lag;
    f.input_lag_samples = inputLag;
    return f;
}

// A lag table seen from its reference file.
Alignment tableFrom (std::string reference, std::map<std::string, int> lags)
{
    Alignment alignment;
    alignment.reference = std::move (reference);
    alignment.lags = std::move (lags);
    return alignment;
}
} // namespace

TEST (Alignment, lagsAreTakenWhenEveryFileHasOneOrDerivedFromInputLagsAgainstTheReference)
{
    const auto derived = alignmentOf (filesWith ({ file ("a", {}, 10), file ("b", {}, 25), file ("", {}), file ("c", {}, 4) }));
    EXPECT_EQ (derived.lags, (std::map<std::string, int> { { "a", 0 }, { "b", 15 }, { "c", -6 } }));
    EXPECT_TRUE (derived.lagsFromInput);
    EXPECT_EQ (derived.reference, "a");
    EXPECT_TRUE (derived.hasData);

    const auto given = alignmentOf (filesWith ({ file ("a", 3, 10), file ("b", 7, 25) }));
    EXPECT_EQ (given.lags, (std::map<std::string, int> { { "a", 3 }, { "b", 7 } }));
    EXPECT_FALSE (given.lagsFromInput);

    const auto partial = alignmentOf (filesWith ({ file ("a", 3, 10), file ("b", {}, {}) }));
    EXPECT_TRUE (partial.lags.empty());
    EXPECT_EQ (partial.inputLags.size(), 1u);

    const auto nothing = alignmentOf (filesWith ({ file ("a", {}), file ("b", {}) }));
    EXPECT_FALSE (nothing.hasData);
    EXPECT_TRUE (nothing.reference.empty());
}

TEST (Alignment, onlyValidDeclaredCleanMatchesAreKept)
{
    struct Case
    {
        CleanMatchSpec spec;
        bool kept;
    };
    const Case cases[] {
        { { 120, -1, { 300.0 } }, true },
        { { 48000, 1, { 1.0, 2000.0 } }, true },
        { { 48001, 1, {} }, false },
        { { 5, 0, {} }, false },
        { { 5, 1, { 100.0, 200.0, 300.0 } }, false },
        { { 5, 1, { 0.5 } }, false },
        { { -1, 1, {} }, false },
    };
    for (const auto& c : cases)
    {
        auto f = file ("a", {});
        f.clean_match = c.spec;
        const auto alignment = alignmentOf (filesWith ({ f }));
        ASSERT_EQ (alignment.cleanMatches.count ("a"), c.kept ? 1u : 0u) << c.spec.lag_samples;
        if (c.kept)
        {
            const auto& m = alignment.cleanMatches.at ("a");
            EXPECT_EQ (m.lag, c.spec.lag_samples);
            EXPECT_EQ (m.invert, c.spec.polarity == -1);
            EXPECT_EQ (m.allpassHz[0], c.spec.allpass_hz[0]);
            EXPECT_EQ (m.allpassHz[1], c.spec.allpass_hz.size() > 1 ? c.spec.allpass_hz[1] : 0.0);
            EXPECT_EQ (m.rate, 0.0);
        }
    }
}

TEST (Alignment, theLagOffsetFollowsTheSameLagTableSeenFromAnotherReference)
{
    AlignmentCarry carried;
    const auto first = tableFrom ("a", { { "a", 0 }, { "b", 40 } });
    carried.carry (first, "rig:r", true);
    EXPECT_EQ (carried.lagOffset, 0);

    // The same rig, the table seen from b: b's lag of the old reference is -40.
    const auto second = tableFrom ("b", { { "a", -40 }, { "b", 0 } });
    carried.carry (second, "rig:r", true);
    EXPECT_EQ (carried.lagOffset, 40);

    // A table that is not the same one seen from elsewhere resets the offset.
    const auto other = tableFrom ("a", { { "a", 0 }, { "b", 10 } });
    carried.carry (other, "rig:r", true);
    EXPECT_EQ (carried.lagOffset, 0);

    // A move beyond the delay table's reach resets it, and so does another rig.
    const auto far = tableFrom ("b", { { "a", -3000 }, { "b", -2990 } });
    carried.carry (far, "rig:r", true);
    EXPECT_EQ (carried.lagOffset, 0);
    carried.lagOffset = 12;
    carried.carry (far, "rig:other", true);
    EXPECT_EQ (carried.lagOffset, 0);
}

TEST (Alignment, fitsMoveTheOffsetOnlyWhenTheReferenceChanges)
{
    AlignmentCarry carried;
    const auto a = tableFrom ("a", { { "a", 0 }, { "b", 7 } });
    carried.carry (a, "rig:r", true);
    carried.lagOffset = 5;
    carried.carry (a, "rig:r", false);
    EXPECT_EQ (carried.lagOffset, 5);

    const auto b = tableFrom ("b", { { "a", -7 }, { "b", 0 } });
    carried.carry (b, "rig:r", false);
    EXPECT_EQ (carried.lagOffset, 12);
}

TEST (Alignment, loadingAUnitCarriesTheOffsetOnlyWithinTheSameRig)
{
    RigPlayer player;
    auto unit = dialUnit ({ 0, 10 });
    const auto a = tableFrom ("g0.nam", { { "g0.nam", 0 }, { "g10.nam", 5 } });
    player.loadUnit (unit, {}, a);
    EXPECT_EQ (player.appliedUnit().unitKey, "rig:rig-1");
    auto carried = player.alignmentCarry();
    carried.lagOffset = 9;
    player.setAlignmentCarry (carried);
    player.loadUnit (unit, {}, a);
    EXPECT_EQ (player.alignmentCarry().lagOffset, 9);

    unit.captures.rig_id.clear();
    player.loadUnit (unit, {}, a);
    EXPECT_EQ (player.appliedUnit().unitKey, "load:" + std::to_string (player.appliedUnit().generation));
    EXPECT_EQ (player.alignmentCarry().lagOffset, 0);
}

TEST (Alignment, measuredFitsReplaceTheAlignmentAndItsDelays)
{
    RigPlayer player;
    player.prepare (48000.0, 64, 1);
    player.loadUnit (dialUnit ({ 0, 10 }), {}, tableFrom ("g0.nam", { { "g0.nam", 0 }, { "g10.nam", 5 } }));
    ASSERT_TRUE (player.setControlValue ("gain", 0.0)); // g0 in both slots
    ASSERT_EQ (player.handOver().wanted.slotDelay[0].load(), (1ull << 32) | 5);

    auto next = player.alignment();
    next.reference = "g10.nam"; // a new reference, whose table puts the old one at -20: the offset moves by 20
    next.lags = { { "g0.nam", -20 }, { "g10.nam", 0 } };
    next.cleanMatches["g10.nam"] = { 12, true, { 0.0, 0.0 }, 0.0 };
    player.replaceAlignment (next);
    EXPECT_EQ (player.alignment().reference, "g10.nam");
    EXPECT_EQ (player.alignmentCarry().lagOffset, 20);
    EXPECT_EQ (player.handOver().wanted.slotDelay[0].load(), (1ull << 32) | 20) << "the slots' delays follow at once";
    const auto* table = player.handOver().liveDelayTable.load();
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->delays[0].load(), 0) << "g0: its lag plus the offset";
    EXPECT_EQ (table->delays[1].load(), 12) << "g10: the clean match";
    EXPECT_EQ (table->inverted[1].load(), 1);
}
