#include "RigUnits.h"

#include "capture/RigPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace capture::testing;
using wendmark::rigplayer::Alignment;
using wendmark::rigplayer::Blend;
using wendmark::rigplayer::FilterSpec;
using wendmark::rigplayer::RigPlayer;
using wendmark::rigplayer::Section;

namespace
{
double db (double gain) { return 20.0 * std::log10 (gain); }

Section::Position namedPosition (std::string name)
{
    Section::Position position;
    position.value = std::move (name);
    return position;
}
} // namespace

TEST (RigPlayer, loadingAUnitStartsEveryControlSectionAndBlendAtItsDefault)
{
    auto unit = namUnit ({ controlOf ("gain", Control::gain, { "0", "5", "10" }, 10),
                           controlOf ("channel", Control::channel, { "clean", "drive" }),
                           controlOf ("boost", Control::boost, { "on", "Off " }) },
                         { captureAt ("a.nam", { { "gain", "0" }, { "channel", "clean" }, { "boost", "Off " } }),
                           captureAt ("b.nam", { { "gain", "5" }, { "channel", "clean" }, { "boost", "Off " } }, 2.0),
                           captureAt ("a.nam", { { "gain", "5" }, { "channel", "drive" }, { "boost", "Off " } }),
                           captureAt ("c.nam", { { "gain", "10" }, { "channel", "clean" }, { "boost", "Off " } }) });
    Section tone;
    tone.name = "tone";
    tone.default_ = "dark";
    tone.reference = "bright";
    Section treble;
    treble.name = "treble";
    treble.reference = "3";
    unit.tone = { tone, treble };
    Blend blend;
    blend.name = "blend";
    blend.reference = "5";
    unit.blend = { blend };

    RigPlayer player;
    player.loadUnit (unit, {}, {});
    const auto& applied = player.appliedUnit();
    const auto& values = player.controlValues();
    const auto& wanted = player.handOver().wanted;
    EXPECT_TRUE (applied.active);
    EXPECT_EQ (values.settings, (TextMap { { "gain", "5" }, { "channel", "clean" }, { "boost", "Off " } }));
    EXPECT_EQ (values.gainControl, "gain");
    EXPECT_EQ (values.gainValue, 5.0);
    EXPECT_EQ (applied.models.size(), 3u) << "one model per distinct file name";
    EXPECT_EQ (applied.modelOfFile, (std::vector<int> { 0, 1, 0, 2 }));
    EXPECT_EQ (values.sectionValues, (TextMap { { "tone", "dark" }, { "treble", "3" } }));
    EXPECT_EQ (values.blendValues, (TextMap { { "blend", "5" } }));
    EXPECT_EQ (applied.unitKey, "rig:rig-1");
    EXPECT_TRUE (std::isnan (applied.modelRates.at (2)));

    // The dial rests on b.nam, the capture at 5: plan index 1 (odd), so it plays in slot B.
    EXPECT_EQ (player.stagePair().fileB, 1);
    EXPECT_EQ (wanted.modelB.load(), 2u);
    EXPECT_EQ (wanted.position.load(), 1.0f);
    EXPECT_NEAR (db (player.handOver().levels.captureTrim[1].load()), 2.0, 1e-5);

    const auto generation = applied.generation;
    unit.captures.rig_id.clear();
    player.loadUnit (unit, {}, {});
    EXPECT_EQ (applied.generation, generation + 1);
    EXPECT_EQ (applied.unitKey, "load:" + std::to_string (applied.generation));
}

TEST (RigPlayer, unloadingReturnsToHoldingNoUnit)
{
    RigPlayer player;
    auto unit = dialUnit ({ 0, 10 });
    unit.input_db = 6.0;
    player.loadUnit (unit, [] (const std::string&) { return std::vector<std::byte> {}; }, {});
    player.unload();

    const auto& applied = player.appliedUnit();
    const auto& cells = player.handOver();
    EXPECT_FALSE (applied.active);
    EXPECT_EQ (applied.unit.kind, RigUnit::other);
    EXPECT_TRUE (applied.models.empty());
    EXPECT_TRUE (player.controlValues().settings.empty());
    EXPECT_FALSE (applied.readFile);
    EXPECT_EQ (cells.wanted.modelA.load(), 0u);
    EXPECT_EQ (cells.wanted.position.load(), 0.0f);
    EXPECT_EQ (cells.levels.inputLevel.load(), 1.0f);
    EXPECT_EQ (&player.liveStage (0), &player.ownStage (0));
    EXPECT_EQ (cells.levels.blendWetGain.load(), 1.0f);
    EXPECT_FALSE (player.setControlValue ("gain", 3.0));
    EXPECT_FALSE (player.setControlText ("gain", "3"));
}

TEST (RigPlayer, theGainDialCrossfadesTheTwoNeighbouringCaptures)
{
    const struct
    {
        std::vector<int> positions;
        bool smooth; // a crossfade over the whole gap; else a hard switch half way
        double gain;
        float mix;
        double trimDb;
        std::uint64_t modelA, modelB;
    } cases[] = {
        { { 0, 10 }, true, 5.0, 0.5f, 0.0, 1, 2 },
        { { 0, 10 }, true, 2.5, 0.25f, 0.0, 1, 2 },
        { { 0, 10 }, false, 4.9, 0.0f, 0.0, 1, 2 },
        { { 0, 10 }, false, 5.0, 1.0f, 0.0, 1, 2 },
        // Beyond the outermost captures the nearest plays alone, 0.05 dB per step quieter or louder.
        { { 2, 8 }, true, 0.0, 0.0f, -0.1, 1, 1 },
        { { 2, 8 }, true, 10.0, 1.0f, 0.1, 2, 2 },
        { { 2, 8 }, true, 12.0, 1.0f, 0.1, 2, 2 }, // the dial stops at its sweep
    };
    for (const auto& c : cases)
    {
        RigPlayer player;
        player.loadUnit (dialUnit (c.positions), {}, {});
        player.setSmoothing (c.smooth);
        ASSERT_TRUE (player.setControlValue ("gain", c.gain));
        const auto& cells = player.handOver();
        EXPECT_FLOAT_EQ (cells.wanted.position.load(), c.mix) << c.gain;
        EXPECT_NEAR (db (cells.levels.positionTrim.load()), c.trimDb, 1e-6) << c.gain;
        EXPECT_EQ (cells.wanted.modelA.load(), c.modelA) << c.gain;
        EXPECT_EQ (cells.wanted.modelB.load(), c.modelB) << c.gain;
    }
}

TEST (RigPlayer, aCaptureKeepsItsSlotWhileTheDialMovesPastIt)
{
    RigPlayer player;
    player.loadUnit (dialUnit ({ 0, 5, 10 }), {}, {});
    const auto& wanted = player.handOver().wanted;
    ASSERT_TRUE (player.setControlValue ("gain", 2.0));
    EXPECT_EQ (wanted.modelA.load(), 1u);
    EXPECT_EQ (wanted.modelB.load(), 2u);
    EXPECT_FLOAT_EQ (wanted.position.load(), 0.4f);

    ASSERT_TRUE (player.setControlValue ("gain", 7.0));
    EXPECT_EQ (wanted.modelA.load(), 3u) << "only slot A receives a new capture";
    EXPECT_EQ (wanted.modelB.load(), 2u);
    EXPECT_FLOAT_EQ (wanted.position.load(), 0.6f);
    EXPECT_EQ (player.stagePair().positionA, 10.0);
    EXPECT_EQ (player.stagePair().positionB, 5.0);
    EXPECT_EQ (player.controlValues().settings.at ("gain"), "5") << "the gain control shows the capture below the dial";
}

TEST (RigPlayer, aNumberSetsASteppedControlToItsNearestValue)
{
    const auto unit = namUnit ({ controlOf ("mode", Control::topology, { "0", "3", "6", "loud" }) },
                               { captureAt ("m0", { { "mode", "0" } }), captureAt ("m3", { { "mode", "3" } }),
                                 captureAt ("m6", { { "mode", "6" } }) });
    for (const auto& [value, expected] : std::vector<std::pair<double, std::string>> { { 4.0, "3" }, { 4.5, "3" }, { 5.0, "6" }, { -7.0, "0" } })
    {
        RigPlayer player;
        player.loadUnit (unit, {}, {});
        ASSERT_TRUE (player.setControlValue ("mode", value));
        EXPECT_EQ (player.controlValues().settings.at ("mode"), expected) << value;
        EXPECT_EQ (player.handOver().wanted.modelA.load(), static_cast<std::uint64_t> (std::stoi (expected) / 3 + 1));
    }

    RigPlayer player;
    player.loadUnit (unit, {}, {});
    EXPECT_FALSE (player.setControlText ("mode", "loud")) << "no capture was taken there";
    EXPECT_EQ (player.controlValues().settings.at ("mode"), "0");
    EXPECT_FALSE (player.setControlValue ("mode", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE (player.setControlValue ("volume", 1.0));
}

TEST (RigPlayer, aSectionTakesOnlyItsPositionsUnlessItIsNumbered)
{
    auto unit = dialUnit ({ 0 });
    Section voicing;
    voicing.name = "voicing";
    voicing.positions = { namedPosition ("bright"), namedPosition ("dark") };
    Section treble;
    treble.name = "treble";
    treble.sweep = 10;
    unit.tone = { voicing, treble };

    RigPlayer player;
    player.loadUnit (unit, {}, {});
    EXPECT_TRUE (player.setControlText ("voicing", "dark"));
    EXPECT_FALSE (player.setControlText ("voicing", "warm"));
    const auto& sectionValues = player.controlValues().sectionValues;
    EXPECT_EQ (sectionValues.at ("voicing"), "dark");
    EXPECT_TRUE (player.setControlText ("treble", "anything"));
    EXPECT_TRUE (player.setControlValue ("treble", 6.5));
    EXPECT_EQ (sectionValues.at ("treble"), "7") << "rounded half away from zero";
    EXPECT_TRUE (player.setControlValue ("treble", 42.0));
    EXPECT_EQ (sectionValues.at ("treble"), "10");
    EXPECT_FALSE (player.setControlValue ("voicing", 1.0)) << "not numbered";
}

TEST (RigPlayer, aBlendValueSetsTheDryAndWetGains)
{
    auto unit = dialUnit ({ 0 });
    Blend blend;
    blend.name = "mix";
    blend.sweep = 10;
    Blend::Position dryEnd, wetEnd;
    dryEnd.norm = 0.0;
    dryEnd.dry_db = 0.0;
    dryEnd.wet_db = -120.0;
    wetEnd.value = "full";
    wetEnd.norm = 1.0;
    wetEnd.dry_db = -120.0;
    wetEnd.wet_db = 0.0;
    blend.positions = { dryEnd, wetEnd };
    blend.dry_level_db = 20.0;
    unit.blend = { blend };

    RigPlayer player;
    player.loadUnit (unit, {}, {});
    const auto& levels = player.handOver().levels;
    ASSERT_TRUE (player.setControlValue ("mix", 5.0));
    EXPECT_FLOAT_EQ (levels.blendDryGain.load(), 4.0f) << "5 × 0.5, held at 4";
    EXPECT_FLOAT_EQ (levels.blendWetGain.load(), 0.5f);
    ASSERT_TRUE (player.setControlText ("mix", "full"));
    EXPECT_FLOAT_EQ (levels.blendDryGain.load(), 0.0f);
    EXPECT_FLOAT_EQ (levels.blendWetGain.load(), 1.0f);
}

TEST (RigPlayer, unitFiltersTakeOnlyExactDescriptions)
{
    const struct
    {
        double hz;
        int dbPerOct;
        const char* placement;
        int kind;
        double expectedHz;
        int order, place;
    } cases[] = {
        { 80.0, 24, "pre", RigUnit::nam, 80.0, 4, 1 },
        { 80.0, 48, "post", RigUnit::nam, 80.0, 8, 2 },
        { 80.0, 6, "post", RigUnit::nam, 80.0, 1, 2 },
        { 80.0, 30, "pre", RigUnit::nam, 80.0, 5, 1 },
        { 80.0, 27, "pre", RigUnit::nam, 0.0, 0, 0 },
        { 80.0, 54, "pre", RigUnit::nam, 0.0, 0, 0 },
        { 80.0, 12, "Pre", RigUnit::nam, 0.0, 0, 0 },
        { 0.0, 12, "pre", RigUnit::nam, 0.0, 0, 0 },
        { 80.0, 12, "pre", RigUnit::eq, 0.0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        RigPlayer player;
        auto unit = dialUnit ({ 0 });
        unit.kind = c.kind;
        unit.high_pass = FilterSpec { c.hz, c.dbPerOct, c.placement };
        unit.low_pass = FilterSpec { 2.0 * c.hz, c.dbPerOct, c.placement };
        player.loadUnit (unit, {}, {});
        const auto& filters = player.handOver().filters;
        const auto version = filters.version.load();
        player.applyUnitFilters();
        EXPECT_EQ (filters.version.load(), version + 1);
        EXPECT_EQ (filters.highPass.hz.load(), c.expectedHz) << c.dbPerOct << c.placement;
        EXPECT_EQ (filters.highPass.order.load(), c.order) << c.dbPerOct << c.placement;
        EXPECT_EQ (filters.highPass.place.load(), c.place) << c.dbPerOct << c.placement;
        EXPECT_EQ (filters.lowPass.order.load(), c.order);
        EXPECT_EQ (filters.lowPass.place.load(), c.place);
    }
}

TEST (RigPlayer, unitLevelsWithinAThousandthOfADecibelOfZeroAreExactlyOne)
{
    for (const auto& [inputDb, gain] : std::vector<std::pair<double, float>> { { 0.0004, 1.0f }, { -0.0004, 1.0f }, { 6.0, 1.9952623f }, { -20.0, 0.1f } })
    {
        RigPlayer player;
        auto unit = dialUnit ({ 0 });
        unit.input_db = inputDb;
        unit.output_db = -inputDb;
        player.loadUnit (unit, {}, {});
        const auto& levels = player.handOver().levels;
        EXPECT_FLOAT_EQ (levels.inputLevel.load(), gain) << inputDb;
        EXPECT_FLOAT_EQ (levels.outputLevel.load() * (gain == 1.0f ? 1.0f : gain), 1.0f) << inputDb;
    }
}
