#include "face/ToneCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

using namespace kestruneamp;
namespace rig = wendmark::rigplayer;

namespace
{
// The band's analogue prototype evaluated on the imaginary axis in double precision: the
// transfer functions of the shelves and the bell (s normalised to the band's frequency), their
// magnitude in dB; a tilt is the high shelf moved down by its gain times its pivot.
double prototypeDb (const face::ToneBand& band, double hz)
{
    using C = std::complex<double>;
    const double a = std::pow (10.0, band.gainDb / 40.0);
    const C s (0.0, hz / band.hz);
    const double q = band.q;
    C h;
    switch (band.type)
    {
        case rig::lowShelf:
            h = a * (s * s + std::sqrt (a) / q * s + a) / (a * s * s + std::sqrt (a) / q * s + 1.0);
            break;
        case rig::bell:
            h = (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0);
            break;
        default:
            h = a * (a * s * s + std::sqrt (a) / q * s + 1.0) / (s * s + std::sqrt (a) / q * s + a);
            break;
    }
    const double db = 20.0 * std::log10 (std::abs (h));
    return band.type == rig::tilt ? db - band.gainDb * band.pivot : db;
}

std::vector<double> normalised (std::vector<double> values)
{
    const auto [lo, hi] = std::minmax_element (values.begin(), values.end());
    const double low = *lo, span = *hi - *lo;
    for (auto& v : values)
        v = span < 0.1 ? 0.5 : (v - low) / span;
    return values;
}

rig::SweepBand sweep (int type, double hz, double q, std::array<double, 2> range, double pivot = 0.5)
{
    rig::SweepBand band;
    band.type = type;
    band.hz = hz;
    band.q = q;
    band.range_db = range;
    band.pivot = pivot;
    return band;
}

void expectCurve (const std::vector<float>& curve, const std::vector<double>& expected, const char* what)
{
    ASSERT_EQ (curve.size(), expected.size()) << what;
    for (size_t j = 0; j < curve.size(); ++j)
        EXPECT_NEAR (curve[j], expected[j], 1e-5) << what << " at point " << j;
}
} // namespace

TEST (ToneCurve, eachBandTypeAnswersAsItsAnaloguePrototype)
{
    const std::vector<face::ToneBand> bands {
        { rig::lowShelf, 120.0, 0.7, 9.0, 0.5 },
        { rig::lowShelf, 80.0, 1.4, -12.0, 0.5 },
        { rig::bell, 500.0, 0.9, 6.0, 0.5 },
        { rig::bell, 2500.0, 3.0, -15.0, 0.5 },
        { rig::highShelf, 3000.0, 0.7, 8.0, 0.5 },
        { rig::highShelf, 6000.0, 0.5, -6.0, 0.5 },
        { rig::tilt, 800.0, 0.6, 10.0, 0.3 },
        { rig::tilt, 1500.0, 0.7, -4.0, 1.0 },
    };
    for (const auto& band : bands)
        for (const double hz : { 20.0, 55.0, 120.0, 500.0, 1999.0, 2500.0, 9000.0, 20000.0 })
            EXPECT_NEAR (face::bandResponseDb (band, hz), prototypeDb (band, hz), 1e-9)
                << "type " << band.type << " at " << band.hz << " Hz, " << band.gainDb << " dB, seen at " << hz;
}

TEST (ToneCurve, aBandWithoutFrequencyOrQOrOfAnUnknownTypeAddsNothing)
{
    for (const face::ToneBand band : { face::ToneBand { rig::bell, 0.0, 1.0, 6.0, 0.5 }, face::ToneBand { rig::bell, 500.0, 0.0, 6.0, 0.5 },
                                       face::ToneBand { rig::bell, -5.0, 1.0, 6.0, 0.5 }, face::ToneBand { 7, 500.0, 1.0, 6.0, 0.5 } })
        EXPECT_EQ (face::bandResponseDb (band, 500.0), 0.0) << band.type << " " << band.hz << " " << band.q;
}

TEST (ToneCurve, theCurveRunsFrom30HzTo16kHzOverFortyPoints)
{
    EXPECT_DOUBLE_EQ (face::toneCurveHz (0), 30.0);
    EXPECT_NEAR (face::toneCurveHz (39), 16000.0, 1e-9);
    EXPECT_NEAR (face::toneCurveHz (20) / face::toneCurveHz (19), face::toneCurveHz (1) / face::toneCurveHz (0), 1e-12);
}

TEST (ToneCurve, sweptBandsAreDrawnAtTheFarEndOfTheirRangeAndNormalised)
{
    struct Case
    {
        const char* what;
        std::vector<rig::SweepBand> bands;
        std::vector<face::ToneBand> drawn;
    };
    const std::vector<Case> cases {
        { "a low shelf", { sweep (rig::lowShelf, 150.0, 0.7, { -12.0, 12.0 }) }, { { rig::lowShelf, 150.0, 0.7, 12.0, 0.5 } } },
        { "a bell whose far end is 0 dB draws its near end", { sweep (rig::bell, 700.0, 1.2, { -9.0, 0.0 }) }, { { rig::bell, 700.0, 1.2, -9.0, 0.5 } } },
        { "a tilt with a bell", { sweep (rig::tilt, 900.0, 0.6, { -6.0, 6.0 }, 0.8), sweep (rig::bell, 3000.0, 2.0, { 0.0, 5.0 }) }, { { rig::tilt, 900.0, 0.6, 6.0, 0.8 }, { rig::bell, 3000.0, 2.0, 5.0, 0.5 } } },
    };
    for (const auto& c : cases)
    {
        rig::Section section;
        section.sweep = 10;
        section.sections = c.bands;
        std::vector<double> expected;
        for (int j = 0; j < face::toneCurvePoints; ++j)
        {
            double sum = 0.0;
            for (const auto& band : c.drawn)
                sum += prototypeDb (band, face::toneCurveHz (j));
            expected.push_back (sum);
        }
        expectCurve (face::toneCurve (section), normalised (expected), c.what);
    }
}

TEST (ToneCurve, aSectionWithoutBandsTakesItsLastPositionsBandsOrMeasuredGains)
{
    // A switch: its last position's bands.
    rig::Section bandSwitch;
    bandSwitch.positions.resize (2);
    bandSwitch.positions[0].sections = { { rig::bell, 1000.0, 1.0, -20.0, 0.5 } };
    bandSwitch.positions[1].sections = { { rig::highShelf, 2000.0, 0.7, 6.0, 0.5 } };
    std::vector<double> expected;
    for (int j = 0; j < face::toneCurvePoints; ++j)
        expected.push_back (prototypeDb ({ rig::highShelf, 2000.0, 0.7, 6.0, 0.5 }, face::toneCurveHz (j)));
    expectCurve (face::toneCurve (bandSwitch), normalised (expected), "last position's bands");

    // Measured gains rising by 12 dB per decade on a grid of 100 Hz to 10 kHz: flat below and
    // above the grid, a straight line in log frequency between.
    rig::Section measured;
    measured.grid = { 100.0, 10000.0, 3 };
    measured.positions.resize (2);
    measured.positions[1].db = { 0.0, 12.0, 24.0 };
    expected.clear();
    for (int j = 0; j < face::toneCurvePoints; ++j)
        expected.push_back (std::clamp (std::log10 (face::toneCurveHz (j) / 100.0), 0.0, 2.0));
    expectCurve (face::toneCurve (measured), normalised (expected), "measured gains");

    // Without a grid the gains lie on 20 Hz to 20 kHz.
    measured.grid = { 0.0, 0.0, 3 };
    expected.clear();
    for (int j = 0; j < face::toneCurvePoints; ++j)
        expected.push_back (std::log10 (face::toneCurveHz (j) / 20.0));
    expectCurve (face::toneCurve (measured), normalised (expected), "the whole range");
}

TEST (ToneCurve, aCurveOfLessThanATenthOfADecibelIsFlatAtHalf)
{
    rig::Section flat;
    flat.sweep = 10;
    flat.sections = { sweep (rig::bell, 500.0, 1.0, { 0.0, 0.0 }), sweep (rig::lowShelf, 100.0, 0.7, { 0.0, 0.0 }) };
    rig::Section faint;
    faint.positions.resize (1);
    faint.positions[0].db = { 0.0, 0.05 };
    rig::Section oneGain;
    oneGain.positions.resize (1);
    oneGain.positions[0].db = { 6.0 };

    const rig::Section empty;

    for (const auto* section : std::initializer_list<const rig::Section*> { &flat, &faint, &oneGain, &empty })
        EXPECT_EQ (face::toneCurve (*section), std::vector<float> (40, 0.5f));
}
