#include "FirResponse.h"
#include "RigUnits.h"

#include "capture/RigPlayer.h"
#include "capture/SectionCurves.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace capture::testing;
using wendmark::rigplayer::Blend;
using wendmark::rigplayer::Grid;
using wendmark::rigplayer::RigPlayer;
using wendmark::rigplayer::Section;
using wendmark::rigplayer::Trusted;
namespace curves = wendmark::rigplayer;

namespace
{
Section::Position measured (double norm, std::vector<double> db, std::string name = {})
{
    Section::Position position;
    position.value = std::move (name);
    position.norm = norm;
    position.db = std::move (db);
    return position;
}

Section curveSection (std::string name, int sweep, Grid grid, std::vector<Section::Position> positions, std::string placement = "pre")
{
    Section section;
    section.name = std::move (name);
    section.sweep = sweep;
    section.grid = grid;
    section.positions = std::move (positions);
    section.placement = std::move (placement);
    return section;
}
} // namespace

TEST (SectionCurves, aNumberedSectionBlendsThePositionsAroundItsValue)
{
    const Grid grid { 20.0, 20000.0, 4 };
    auto unit = dialUnit ({ 0 });
    unit.tone = { curveSection ("body", 8, grid, { measured (0.25, { 2, 2, 2, 2 }), measured (0.75, { 6, 6, 6, 6 }, "top") }),
                  curveSection ("air", 0, grid, { measured (0.0, { 1, 1, 1, 1 }, "on"), measured (0.0, { 0, 0 }, "short") }),
                  curveSection ("after", 0, grid, { measured (0.0, { 5, 5, 5, 5 }, "on") }, "post") };
    unit.tone[0].default_ = "4";
    unit.tone[1].default_ = "on";
    unit.tone[2].default_ = "on";

    const struct
    {
        const char* body;
        const char* air;
        double sum;
    } cases[] = {
        { "4", "on", 4.0 + 1.0 },
        { "8", "on", 6.0 + 1.0 },
        { "0", "on", 2.0 + 1.0 },
        { "top", "on", 6.0 + 1.0 },
        { "4", "short", 4.0 }, // a curve of the wrong length is passed over
        { "4", "off", 4.0 },   // so is a value that names no position
    };
    // Values the setters refuse ("off", "nowhere") come from the unit's own defaults.
    RigPlayer player;
    const auto& filters = player.toneFilters();
    const auto& bypass = player.handOver().filters.curveBypass;
    for (const auto& c : cases)
    {
        unit.tone[0].default_ = c.body;
        unit.tone[1].default_ = c.air;
        player.loadUnit (unit, {}, {});
        player.rebuildSectionCurves (RigPlayer::pre);
        ASSERT_EQ (filters.sectionCurveDb[0].size(), 121u);
        for (const double v : filters.sectionCurveDb[0])
            ASSERT_NEAR (v, c.sum, 1e-12) << c.body << " " << c.air;
        EXPECT_EQ (filters.sectionFir[0].size(), 1024u);
        EXPECT_TRUE (bypass[0].load()) << "kept, not handed over, before the player is prepared";
    }

    player.prepare (48000.0, 128, 2);
    EXPECT_FALSE (bypass[0].load());
    EXPECT_FALSE (bypass[1].load());
    EXPECT_NEAR (filters.sectionCurveDb[1].front(), 5.0, 1e-12);

    unit.tone[0].default_ = "nowhere";
    unit.tone[1].default_ = "off";
    player.loadUnit (unit, {}, {});
    player.rebuildSectionCurves (RigPlayer::pre);
    EXPECT_TRUE (filters.sectionCurveDb[0].empty());
    EXPECT_TRUE (filters.sectionFir[0].empty());
    EXPECT_TRUE (bypass[0].load());
}

TEST (SectionCurves, gridsTrustedRangesAndTheHoldBelowFiftyHertz)
{
    EXPECT_EQ (curves::gridFrequencies ({ 100.0, 1000.0, 1 }), (std::vector<double> { 100.0, 1000.0 })) << "one point is a two-point grid";
    EXPECT_TRUE (curves::gridFrequencies ({ 20.0, 20000.0, 0 }).empty());
    EXPECT_TRUE (curves::gridFrequencies ({ 0.0, 20000.0, 8 }).empty()) << "no log scale from 0 Hz";
    EXPECT_NEAR (curves::gridFrequencies ({ 20.0, 20000.0, 4 })[1], 200.0, 1e-9);

    std::vector<double> ramp;
    for (int i = 0; i < 20; ++i)
        ramp.push_back (i);
    const auto held = [&] (int lo, int hi) {
        std::vector<double> expected;
        for (int i = 0; i < 20; ++i)
            expected.push_back (std::clamp (i, lo, hi));
        return expected;
    };
    const std::vector<double> flat (20, 0.0);
    const struct
    {
        const char* what;
        Trusted trusted;
        std::vector<double> expected;
    } cases[] = {
        { "held outside points 3 to 10", { .lo_index = 3, .hi_index = 10, .levels = 2 }, held (3, 10) },
        { "a range out of order is flat", { .lo_index = 3, .hi_index = 2, .levels = 2 }, flat },
        { "frequencies out of order are flat", { .lo_hz = 500.0, .hi_hz = 400.0, .hi_index = 5, .levels = 2 }, flat },
        { "indices beyond the curve are clamped", { .lo_index = -4, .hi_index = 40, .levels = 3 }, ramp },
        { "a single level declares no range", { .lo_index = 3, .hi_index = 10, .levels = 1 }, ramp },
        { "no range given", { .levels = 4 }, ramp },
    };
    for (const auto& c : cases)
        EXPECT_EQ (curves::withinTrusted (ramp, c.trusted), c.expected) << c.what;

    const std::vector<double> f { 20.0, 40.0, 80.0, 160.0, 320.0 };
    const std::vector<double> c { 1.0, 2.0, 3.0, 4.0, 5.0 };
    EXPECT_EQ (curves::holdOutside (c, f, 50.0, 320.0), (std::vector<double> { 3.0, 3.0, 3.0, 4.0, 5.0 }));
    EXPECT_EQ (curves::holdOutside (c, f, 50.0, 100.0), (std::vector<double> { 3.0, 3.0, 3.0, 3.0, 3.0 }));
    EXPECT_EQ (curves::holdOutside (c, f, 50.0, 40.0), (std::vector<double> (5, 0.0)));
    EXPECT_EQ (curves::holdOutside (c, { 20.0 }, 50.0, 320.0), c);

    // A grid that ends at 40 Hz lies wholly below the hold: its curve plays flat.
    auto unit = dialUnit ({ 0 });
    unit.tone = { curveSection ("sub", 0, { 20.0, 40.0, 3 }, { measured (0.0, { 6, 6, 6 }, "on") }) };
    unit.tone[0].default_ = "on";
    RigPlayer player;
    player.loadUnit (unit, {}, {});
    player.rebuildSectionCurves (RigPlayer::pre);
    EXPECT_EQ (player.toneFilters().sectionCurveDb[0], std::vector<double> (121, 0.0));
    EXPECT_TRUE (player.toneFilters().sectionFir[0].empty());
}

TEST (SectionCurves, blendGainsInterpolateAmplitudesAlongTheTravel)
{
    Blend blend;
    blend.sweep = 10;
    blend.dry_level_db = -6.0;
    Blend::Position dry, wet;
    dry.value = "dry";
    dry.norm = 0.0;
    dry.dry_db = -120.0;
    dry.wet_db = 0.0;
    wet.value = "wet";
    wet.norm = 1.0;
    wet.dry_db = 0.0;
    wet.wet_db = -120.0;
    blend.positions = { dry, wet };
    const double d = std::pow (10.0, -6.0 / 20.0);

    auto inverted = blend;
    inverted.polarity = -1;
    auto unnumbered = blend;
    unnumbered.sweep = 0;
    auto empty = blend;
    empty.positions.clear();
    auto single = blend;
    single.positions = { wet };
    const struct
    {
        const char* what;
        const Blend& blend;
        const char* value;
        double dry, wet;
    } cases[] = {
        { "half way", blend, "5", 0.5 * d, 0.5 },
        { "half way, inverted", inverted, "5", -0.5 * d, 0.5 },
        { "the top end", blend, "10", d, 0.0 },
        { "beyond the top end", blend, "99", d, 0.0 },
        { "a named position", blend, "wet", d, 0.0 },
        { "a named position of a blend without a sweep", unnumbered, "dry", 0.0, 1.0 },
        { "a number on a blend without a sweep", unnumbered, "5", 0.0, 1.0 },
        { "neither a number nor a position", blend, "half", 0.0, 1.0 },
        { "no positions", empty, "5", 0.0, 1.0 },
        { "a single position", single, "0", d, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto [dryGain, wetGain] = c.blend.gainsAt (c.value);
        EXPECT_NEAR (dryGain, c.dry, 1e-12) << c.what;
        EXPECT_NEAR (wetGain, c.wet, 1e-12) << c.what;
    }
}

TEST (SectionCurves, theBlendFilterPlaysTheMeasuredDryPath)
{
    Blend blend;
    blend.name = "blend";
    blend.sweep = 10;
    blend.default_ = "10";
    blend.grid = { 20.0, 20000.0, 4 };
    blend.dry = { 0.0, -3.0, -6.0, -9.0 };
    blend.dry_level_db = 20.0;
    Blend::Position full;
    full.norm = 1.0;
    full.dry_db = 0.0;
    full.wet_db = 0.0;
    blend.positions = { full };
    auto unit = dialUnit ({ 0 });
    unit.blend = { blend };

    RigPlayer player;
    player.prepare (48000.0, 256, 2);
    player.loadUnit (unit, {}, {});
    const auto& cells = player.handOver();
    const auto& blendFir = player.toneFilters().blendFir;
    EXPECT_TRUE (cells.filters.blendOn.load());
    EXPECT_FALSE (cells.filters.blendFilterBypass.load());
    EXPECT_EQ (blendFir.size(), 1024u);
    EXPECT_NEAR (responseDb (blendFir, 200.0, 48000.0), -3.0, 0.5);
    EXPECT_FLOAT_EQ (cells.levels.blendDryGain.load(), 4.0f) << "a dry gain of 10 is played at 4";
    EXPECT_FLOAT_EQ (cells.levels.blendWetGain.load(), 1.0f);

    player.unload();
    EXPECT_FALSE (cells.filters.blendOn.load());
    EXPECT_TRUE (cells.filters.blendFilterBypass.load());
    EXPECT_FLOAT_EQ (cells.levels.blendDryGain.load(), 0.0f);
}
