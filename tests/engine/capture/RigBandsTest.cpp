#include "RigUnits.h"

#include "capture/EqBandDesign.h"
#include "capture/RigPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace capture::testing;
using wendmark::rigplayer::BandSet;
using wendmark::rigplayer::Biquad;
using wendmark::rigplayer::designEqBand;
using wendmark::rigplayer::EqBand;
using wendmark::rigplayer::RigPlayer;
using wendmark::rigplayer::Section;
using wendmark::rigplayer::SweepBand;

namespace
{
// The audio EQ cookbook, written out again from its formulas: bell, low shelf, high shelf, and the
// tilt as a high shelf lowered by pivot × gain.
std::array<double, 5> cookbook (int type, double f, double q, double gainDb, double pivot, double fs)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * f / fs;
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const double root = 2.0 * std::sqrt (a) * alpha;
    double b0, b1, b2, a0, a1, a2;
    if (type == 0)
    {
        b0 = a * ((a + 1) - (a - 1) * cw + root);
        b1 = 2 * a * ((a - 1) - (a + 1) * cw);
        b2 = a * ((a + 1) - (a - 1) * cw - root);
        a0 = (a + 1) + (a - 1) * cw + root;
        a1 = -2 * ((a - 1) + (a + 1) * cw);
        a2 = (a + 1) + (a - 1) * cw - root;
    }
    else if (type == 2 || type == 3)
    {
        b0 = a * ((a + 1) + (a - 1) * cw + root);
        b1 = -2 * a * ((a - 1) + (a + 1) * cw);
        b2 = a * ((a + 1) + (a - 1) * cw - root);
        a0 = (a + 1) - (a - 1) * cw + root;
        a1 = 2 * ((a - 1) - (a + 1) * cw);
        a2 = (a + 1) - (a - 1) * cw - root;
        if (type == 3)
        {
            const double lowered = std::pow (10.0, -gainDb * pivot / 20.0);
            b0 *= lowered;
            b1 *= lowered;
            b2 *= lowered;
        }
    }
    else
    {
        b0 = 1 + alpha * a;
        b1 = -2 * cw;
        b2 = 1 - alpha * a;
        a0 = 1 + alpha / a;
        a1 = -2 * cw;
        a2 = 1 - alpha / a;
    }
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

void expectBand (const Biquad& band, const std::array<double, 5>& expected, const std::string& what)
{
    const double got[5] = { band.b0, band.b1, band.b2, band.a1, band.a2 };
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (got[i], expected[i], 1e-12 * std::max (1.0, std::abs (expected[i]))) << what << " coefficient " << i;
}

double magnitudeDb (const Biquad& band, double f, double fs)
{
    const auto z = std::polar (1.0, -2.0 * std::numbers::pi * f / fs);
    return 20.0 * std::log10 (std::abs ((band.b0 + band.b1 * z + band.b2 * z * z) / (1.0 + band.a1 * z + band.a2 * z * z)));
}

SweepBand sweepBand (int type, double hz, double q, std::array<double, 2> rangeDb)
{
    SweepBand band;
    band.type = type;
    band.hz = hz;
    band.q = q;
    band.range_db = rangeDb;
    return band;
}

Section sweepSection (std::string name, int sweep, std::string reference, std::vector<SweepBand> bands)
{
    Section section;
    section.name = std::move (name);
    section.sweep = sweep;
    section.reference = std::move (reference);
    section.placement = "post";
    section.sections = std::move (bands);
    return section;
}

// A player prepared at the rate with one nam unit and these tone sections, rebuilt for one
// placement; the band set it posted, taken as the audio thread takes it.
BandSet bandsOf (RigPlayer& player, const std::vector<Section>& tone, int placement, double rate = 48000.0)
{
    auto unit = dialUnit ({ 0 });
    unit.tone = tone;
    player.prepare (rate, 64, 1);
    player.loadUnit (unit, {}, {});
    player.rebuildBands (placement);
    BandSet set;
    EXPECT_TRUE (player.bandMailbox (placement).take (set));
    EXPECT_EQ (static_cast<std::size_t> (set.count), player.toneFilters().bandCoefficients[static_cast<std::size_t> (placement)].size());
    return set;
}
} // namespace

TEST (RigBands, bandsFollowTheCookbookFormulasWithinTheirLimits)
{
    const struct
    {
        int type;
        double hz, q, gainDb, pivot, rate;
        double designedHz, designedQ, designedRate, designedPivot;
    } cases[] = {
        { 1, 1000.0, 0.7, 6.0, 0.5, 48000.0, 1000.0, 0.7, 48000.0, 0.5 },
        { 0, 120.0, 0.7, -4.0, 0.5, 44100.0, 120.0, 0.7, 44100.0, 0.5 },
        { 2, 4000.0, 0.9, 3.0, 0.5, 96000.0, 4000.0, 0.9, 96000.0, 0.5 },
        { 3, 800.0, 0.6, 6.0, 0.3, 48000.0, 800.0, 0.6, 48000.0, 0.3 },
        { 3, 800.0, 0.6, -6.0, 2.0, 48000.0, 800.0, 0.6, 48000.0, 1.0 },
        { 9, 500.0, 2.0, 4.0, 0.5, 48000.0, 500.0, 2.0, 48000.0, 0.5 }, // an unknown type is a bell
        { 1, 5.0, 0.7, 6.0, 0.5, 48000.0, 10.0, 0.7, 48000.0, 0.5 },
        { 1, 30000.0, 0.7, 6.0, 0.5, 48000.0, 23520.0, 0.7, 48000.0, 0.5 },
        { 1, 1000.0, 0.0, 6.0, 0.5, 48000.0, 1000.0, 0.05, 48000.0, 0.5 },
        { 1, 1000.0, 50.0, 6.0, 0.5, 48000.0, 1000.0, 20.0, 48000.0, 0.5 },
        { 1, 1000.0, 0.7, 6.0, 0.5, 0.0, 1000.0, 0.7, 48000.0, 0.5 },
    };
    for (const auto& c : cases)
    {
        const auto band = designEqBand (c.type, c.hz, c.q, c.gainDb, c.pivot, c.rate);
        const auto what = "type " + std::to_string (c.type) + " at " + std::to_string (c.hz) + " Hz, Q " + std::to_string (c.q);
        expectBand (band, cookbook (c.type, c.designedHz, c.designedQ, c.gainDb, c.designedPivot, c.designedRate), what);
    }

    // The physics behind the formulas: a bell has its gain at its frequency, a tilt is lowered by
    // pivot × gain below the shelf and raised by the rest above it.
    EXPECT_NEAR (magnitudeDb (designEqBand (1, 1000.0, 0.7, 6.0, 0.5, 48000.0), 1000.0, 48000.0), 6.0, 1e-9);
    const auto tilt = designEqBand (3, 800.0, 0.7, 6.0, 0.25, 48000.0);
    EXPECT_NEAR (magnitudeDb (tilt, 10.0, 48000.0), -1.5, 0.01);
    EXPECT_NEAR (magnitudeDb (tilt, 20000.0, 48000.0), 4.5, 0.05);
}

TEST (RigBands, aPlacementRunsAtMostTwentyFourBands)
{
    Section section;
    section.name = "eq";
    section.placement = "pre";
    section.default_ = "busy";
    Section::Position flat, busy;
    flat.value = "flat";
    busy.value = "busy";
    for (int i = 0; i < 25; ++i)
        busy.sections.push_back (EqBand { 1, 100.0 + 100.0 * i, 1.0, 3.0, 0.5 });
    section.positions = { flat, busy };

    RigPlayer player;
    const auto set = bandsOf (player, { section }, RigPlayer::pre);
    const auto& filters = player.toneFilters();
    EXPECT_EQ (set.count, 24);
    EXPECT_EQ (filters.droppedBands, 1);
    expectBand (set.bands[23], cookbook (1, 2400.0, 1.0, 3.0, 0.5, 48000.0), "the 24th band");

    ASSERT_TRUE (player.setControlText ("eq", "flat"));
    BandSet none;
    ASSERT_TRUE (player.bandMailbox (RigPlayer::pre).take (none));
    EXPECT_EQ (none.count, 0);
    EXPECT_EQ (filters.droppedBands, 0);
    section.default_ = "nowhere"; // a value no setter takes; only a unit's own default can name it
    bandsOf (player, { section }, RigPlayer::pre);
    EXPECT_TRUE (filters.bandCoefficients[0].empty()) << "a value that names no position gives no bands";
    player.rebuildBands (RigPlayer::post);
    EXPECT_TRUE (filters.bandCoefficients[1].empty()) << "the section is placed pre";
}

TEST (RigBands, sweepBandsMoveFromTheReferenceTowardTheEndOnTheValuesSide)
{
    auto shelf = sweepBand (0, 100.0, 0.7, { -12.0, 9.0 });
    shelf.hz_at = { 50.0, 200.0 };
    shelf.q_at = { 0.5, 0.0 };
    const struct
    {
        const char* reference;
        const char* value;
        double hz, q, gainDb;
    } cases[] = {
        { "5", "0", 50.0, 0.5, -12.0 },
        { "5", "5", 100.0, 0.7, 0.0 },
        { "5", "10", 200.0, 0.7, 9.0 },
        { "5", "8", 100.0 * std::pow (2.0, 0.6), 0.7, 9.0 * 0.6 },
        { "5", "2", 100.0 * std::pow (0.5, 0.6), 0.7 - 0.2 * 0.6, -12.0 * 0.6 },
        { "12", "0", 100.0, 0.7, 0.0 }, // a reference above the sweep
        { "x", "10", 100.0, 0.7, 0.0 }, // a reference that is not a position number
    };
    for (const auto& c : cases)
    {
        RigPlayer player;
        auto section = sweepSection ("bass", 10, c.reference, { shelf });
        section.default_ = c.value;
        const auto set = bandsOf (player, { section }, RigPlayer::post, 44100.0);
        ASSERT_EQ (set.count, 1) << c.value;
        expectBand (set.bands[0], cookbook (0, c.hz, c.q, c.gainDb, 0.5, 44100.0), std::string ("value ") + c.value);
    }

    for (const char* value : { "abc", "-1" })
    {
        RigPlayer player;
        auto section = sweepSection ("bass", 10, "5", { shelf });
        section.default_ = value;
        EXPECT_EQ (bandsOf (player, { section }, RigPlayer::post).count, 0) << value;
    }
    RigPlayer player;
    auto unnumbered = sweepSection ("bass", 0, "5", { shelf });
    unnumbered.default_ = "3";
    EXPECT_EQ (bandsOf (player, { unnumbered }, RigPlayer::post).count, 0) << "a numeric value on a section without a sweep";
}

TEST (RigBands, aBandCanFollowTheFrequencyOfASelectorSection)
{
    Section selector;
    selector.name = "freq";
    selector.sweep = 10;
    selector.default_ = "5";
    Section::Position low, high;
    low.norm = 0.25;
    low.hz = 100.0;
    low.q = 0.7;
    high.norm = 0.75;
    high.hz = 400.0;
    high.q = 1.1;
    selector.positions = { low, high };
    Section bare;
    bare.name = "bare";

    auto following = sweepBand (1, 1000.0, 1.0, { -6.0, 6.0 });
    following.hz_by = "freq";
    auto orphan = following;
    orphan.hz_by = "bare";
    auto mid = sweepSection ("mid", 10, "5", { following, orphan });
    mid.default_ = "10";

    RigPlayer player;
    const auto set = bandsOf (player, { selector, bare, mid }, RigPlayer::post);
    ASSERT_EQ (set.count, 2);
    expectBand (set.bands[0], cookbook (1, 200.0, 0.9, 6.0, 0.5, 48000.0), "following the selector at 5");
    expectBand (set.bands[1], cookbook (1, 1000.0, 1.0, 6.0, 0.5, 48000.0), "a section without positions gives nothing to follow");

    ASSERT_TRUE (player.setControlValue ("freq", 10.0)) << "a selector rebuilds the bands that follow it";
    player.prepare (48000.0, 64, 1);
    ASSERT_TRUE (player.setControlValue ("freq", 10.0));
    BandSet moved;
    ASSERT_TRUE (player.bandMailbox (RigPlayer::post).take (moved));
    expectBand (moved.bands[0], cookbook (1, 400.0, 1.1, 6.0, 0.5, 48000.0), "following the selector at 10");
}
