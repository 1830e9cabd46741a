#include "analysis/StringVerdicts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kestruneamp::PartialTrack;
using kestruneamp::SpectralPeak;
using kestruneamp::StringHypothesis;
using kestruneamp::StringVerdicts;

namespace
{
constexpr double turn = 6.283185307179586476925;
constexpr double rate = 2400.0; // decimated rate
constexpr int passLength = 4096;

// A pass with hand-set fitted tracks (no spectrum: the fits are taken as done) for a four-string
// tuning, ready for the verdicts.
struct VerdictPass
{
    std::vector<double> targets { 41.2034, 55.0, 73.4162, 97.9989 };
    std::vector<StringHypothesis> hypotheses = std::vector<StringHypothesis> (4);
    std::vector<PartialTrack> tracks;
    std::vector<SpectralPeak> peaks;
    kestruneamp::PartialFit fit;
    StringVerdicts verdicts;

    VerdictPass()
    {
        tracks.reserve (128);
        verdicts.prepare();
        for (std::size_t s = 0; s < targets.size(); ++s)
        {
            hypotheses[s].lo = targets[s] * 0.8806658735961485;
            hypotheses[s].hi = targets[s] * 1.1355044290708773;
        }
    }

    // Partials 1..count of a string at frequency f (B = 0), with a decay per second, a
    // mid-window amplitude and a sigma in cents per partial.
    void play (int string, double f, int count, double decayPerSecond, double amplitude, double sigmaCents = 0.1)
    {
        hypotheses[static_cast<std::size_t> (string)].state = 1;
        for (int k = 1; k <= count; ++k)
        {
            PartialTrack track;
            track.string = string;
            track.harmonic = k;
            track.omega = turn * k * f / rate;
            track.alpha = decayPerSecond / rate;
            track.amplitude = { 0.5 * amplitude / k * std::exp (0.5 * passLength * track.alpha), 0.0 };
            track.omegaVariance = std::pow (sigmaCents / 1731.2340490667561 * track.omega, 2.0);
            tracks.push_back (track);
        }
    }

    kestruneamp::StringReading judge (int string)
    {
        fit.passLength = passLength;
        fit.fftSize = 2 * passLength;
        fit.tracks = tracks.data();
        fit.trackCount = static_cast<int> (tracks.size());
        verdicts.decimatedRate = rate;
        verdicts.upper = 0.36 * rate;
        verdicts.peakThreshold = 0.01;
        verdicts.peaks = peaks.data();
        verdicts.peakCount = static_cast<int> (peaks.size());
        verdicts.hypotheses = hypotheses.data();
        verdicts.targets = targets.data();
        verdicts.stringCount = static_cast<int> (targets.size());
        verdicts.fit = &fit;
        verdicts.preparePass();
        return verdicts.judge (string);
    }
};

double centsRatio (double c)
{
    return std::pow (2.0, c / 1200.0);
}
} // namespace

TEST (StringVerdicts, humLinesAndMainsHarmonics)
{
    // Hum at 50.1 Hz with harmonics 1, 2 and 3 in the snapshot.
    const std::uint32_t mask = 0b1110;
    EXPECT_TRUE (kestruneamp::isHumLine (100.25, 0.1, 50.1, mask));
    EXPECT_FALSE (kestruneamp::isHumLine (100.5, 0.1, 50.1, mask)); // off by 0.3 > 0.1 + 0.12
    EXPECT_FALSE (kestruneamp::isHumLine (200.4, 0.1, 50.1, mask)); // harmonic 4 not in the mask
    EXPECT_FALSE (kestruneamp::isHumLine (100.2, 0.1, 0.0, mask));  // no hum measured
    EXPECT_FALSE (kestruneamp::isHumLine (10.0, 0.1, 50.1, mask));  // below the first harmonic

    EXPECT_TRUE (kestruneamp::isNearMains (100.25, 0.1));
    EXPECT_TRUE (kestruneamp::isNearMains (180.5, 0.1)); // third of 60 Hz, within 0.9 Hz
    EXPECT_FALSE (kestruneamp::isNearMains (110.0, 0.1));
    EXPECT_FALSE (kestruneamp::isNearMains (20.0, 0.1));
    EXPECT_TRUE (kestruneamp::isNearMains (50.5, 1.0)); // the tolerance widens the first harmonics
}

TEST (StringVerdicts, aDecayingStringIsMeasuredAndItsNeighboursAreNot)
{
    struct Case
    {
        double offsetCents;
        int state;
    };
    // "Far off" starts above 100 cents (the fit reads exactly 100 a hair above it).
    for (const Case c : { Case { 0.0, 2 }, Case { 7.0, 2 }, Case { -23.0, 2 }, Case { 60.0, 2 }, Case { 90.0, 2 }, Case { 99.999, 2 },
                          Case { 100.001, 3 }, Case { -101.0, 3 }, Case { 150.0, 3 } })
    {
        VerdictPass pass;
        pass.play (1, pass.targets[1] * centsRatio (c.offsetCents), 10, 1.0, 0.1);
        const auto reading = pass.judge (1);
        EXPECT_EQ (reading.state, c.state) << c.offsetCents;
        EXPECT_NEAR (reading.cents, c.offsetCents, 1.0e-3);
        EXPECT_NEAR (reading.frequency, pass.targets[1] * centsRatio (c.offsetCents), 1.0e-3);
        EXPECT_GT (reading.sigma, 0.0f);
        EXPECT_LE (reading.sigma, 0.1f);
        EXPECT_NEAR (reading.level, -20.0f, 1.0e-3f);
        EXPECT_NEAR (pass.verdicts.decay[1], 1.0, 1.0e-9);
        EXPECT_EQ (pass.judge (0).state, 0);
        EXPECT_EQ (pass.judge (0).level, -200.0f);
        EXPECT_EQ (pass.judge (2).state, 0);
    }
}

TEST (StringVerdicts, untrustworthyReadingsAreRejected)
{
    {
        // A steady 100 Hz tone under the string: no reading, remembered for the rerun of pass 0.
        VerdictPass pass;
        pass.play (3, 100.0, 6, 0.0, 0.1);
        EXPECT_EQ (pass.judge (3).state, 0);
        EXPECT_TRUE (pass.verdicts.retryFlag);
        EXPECT_NEAR (pass.verdicts.avoidedFundamentals[3], 100.0, 1.0e-9);
    }
    {
        // The same tone in the last permitted retry is rejected without another one.
        VerdictPass pass;
        pass.verdicts.retryCount = 3;
        pass.play (3, 100.0, 6, 0.0, 0.1);
        EXPECT_EQ (pass.judge (3).state, 0);
        EXPECT_FALSE (pass.verdicts.retryFlag);
    }
    {
        // A sympathetic string 40 dB under the loudest is not read.
        VerdictPass pass;
        pass.play (0, pass.targets[0], 10, 1.0, 0.1);
        pass.play (2, pass.targets[2], 10, 1.0, 0.0009);
        EXPECT_EQ (pass.judge (0).state, 2);
        EXPECT_EQ (pass.judge (2).state, 0);
    }
    {
        // A note an octave below the E string's range, taken at its second partial, with strong
        // peaks at 1.5 and 2.5 times the candidate.
        VerdictPass pass;
        const double f = pass.targets[0];
        pass.play (0, f, 8, 1.0, 0.1);
        pass.peaks = { { 0.5 * f, 0.05, true }, { 1.5 * f, 0.05, true }, { 2.5 * f, 0.05, true } };
        EXPECT_EQ (pass.judge (0).state, 0);
        pass.peaks.resize (1);
        EXPECT_EQ (pass.judge (0).state, 2);
    }
    {
        // The A string's fundamental within 7 cents of the predicted third partial of a lower
        // string with a hypothesis: seen but not measurable.
        VerdictPass pass;
        pass.play (1, pass.targets[1], 8, 1.0, 0.1);
        PartialTrack partial;
        partial.string = 0;
        partial.harmonic = 3;
        partial.omega = turn * 57.0 / rate;
        partial.priorOmega = turn * pass.targets[1] * centsRatio (5.0) / rate;
        partial.priorOmegaSigma = 1.0e-5;
        partial.omegaVariance = 1.0e-12;
        pass.tracks.push_back (partial);
        pass.hypotheses[0].state = 1;
        EXPECT_EQ (pass.judge (1).state, 1);
    }
    {
        // Too imprecise for pass 0.
        VerdictPass pass;
        pass.play (1, pass.targets[1], 1, 1.0, 0.1, 2.0);
        EXPECT_EQ (pass.judge (1).state, 0);
    }
}

TEST (StringVerdicts, aFallbackStringThatExplainsNothingIsOnlySeen)
{
    for (const bool onHum : { false, true })
    {
        VerdictPass pass;
        pass.play (1, pass.targets[1], 6, 1.0, 0.1);
        pass.hypotheses[1].state = 2;
        pass.hypotheses[1].onHumLine = onHum;
        EXPECT_EQ (pass.judge (1).state, onHum ? 0 : 1);
    }
}

TEST (StringVerdicts, aReadingThatIsNotAFiniteNumberIsNoMeasurement)
{
    // Partials so strong that their weights overflow: the combined estimate is not a number, and
    // would otherwise pass every test that compares with it.
    VerdictPass pass;
    pass.play (1, pass.targets[1], 10, 1.0, 1.0e200);
    const auto reading = pass.judge (1);
    EXPECT_EQ (reading.state, 0);
    EXPECT_EQ (reading.cents, 0.0f);
    EXPECT_EQ (reading.frequency, 0.0f);
    EXPECT_EQ (reading.sigma, 0.0f);
}
