#include "chain/BiquadDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using cabir::synth::addCutSections;
using cabir::synth::Biquad;
using cabir::synth::designBiquad;

namespace
{
double gainDb (const std::vector<Biquad>& sections, double hz, double rate)
{
    const auto z = std::polar (1.0, -2.0 * std::numbers::pi * hz / rate); // z^-1
    std::complex<double> h = 1.0;
    for (const auto& s : sections)
        h *= (s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z);
    return 20.0 * std::log10 (std::abs (h));
}

// Q of a second-order cut section, back from its pole radius: a2 = (1 - α)/(1 + α).
double qOf (const Biquad& s, double hz, double rate)
{
    const double alpha = (1.0 - s.a2) / (1.0 + s.a2);
    return std::sin (2.0 * std::numbers::pi * hz / rate) / (2.0 * alpha);
}
} // namespace

TEST (BiquadDesign, cookbookSectionsHaveTheirGainsAtTheirCornersAndEnds)
{
    struct Case
    {
        const char* type;
        double gain;
        double hz;
        double expectedDb;
    };
    const double f0 = 1000.0, rate = 48000.0;
    const Case cases[] = {
        { "lp", 0, 1000, -3.0103 }, { "lp", 0, 1, 0.0 }, { "hp", 0, 1000, -3.0103 }, { "hp", 0, 23999, 0.0 }, { "peak", 6, 1000, 6.0 }, { "peak", -9, 1000, -9.0 }, { "peak", 6, 20, 0.0 }, { "lowshelf", 6, 1, 6.0 }, { "lowshelf", 6, 23999, 0.0 }, { "highshelf", -4, 1, 0.0 }, { "highshelf", -4, 23999, -4.0 }, { "band", 6, 1000, 0.0 }, { "LP", 6, 1000, 0.0 }, // not a type: passes through
    };
    for (const auto& c : cases)
        EXPECT_NEAR (gainDb ({ designBiquad (c.type, f0, std::sqrt (0.5), c.gain, rate) }, c.hz, rate), c.expectedDb, 0.01)
            << c.type << " " << c.gain << " dB at " << c.hz << " Hz";

    const auto through = designBiquad ("notch", f0, 1.0, 3.0, rate);
    EXPECT_EQ (std::vector<double> ({ through.b0, through.b1, through.b2, through.a1, through.a2 }), std::vector<double> ({ 1, 0, 0, 0, 0 }));
}

TEST (BiquadDesign, cutSectionsFormButterworthFiltersOfTheirSlope)
{
    struct Case
    {
        std::int32_t slope;
        std::size_t sections;
        std::vector<double> qs;
    };
    const Case cases[] = {
        { 6, 1, {} },
        { 9, 0, {} },
        { 11, 0, {} },
        { 12, 1, { 0.7071 } },
        { 24, 2, { 0.5412, 1.3066 } },
        { 48, 4, { 0.5098, 0.6013, 0.9000, 2.5629 } },
    };
    const double hz = 500.0, rate = 48000.0;
    for (const bool highPass : { false, true })
        for (const auto& c : cases)
        {
            std::vector<Biquad> sections { Biquad {} }; // appends after what is there
            addCutSections (sections, highPass, c.slope, hz);
            ASSERT_EQ (sections.size(), c.sections + 1) << c.slope;
            for (std::size_t k = 0; k < c.qs.size(); ++k)
                EXPECT_NEAR (qOf (sections[k + 1], hz, rate), c.qs[k], 1e-4) << c.slope << " section " << k;
            if (c.sections == 0)
                continue;

            // A Butterworth filter of any order is 3 dB down at its corner and flat far from it.
            EXPECT_NEAR (gainDb (sections, hz, rate), -3.0103, 0.01) << c.slope << (highPass ? " high" : " low");
            EXPECT_NEAR (gainDb (sections, highPass ? 20000.0 : 5.0, rate), 0.0, 0.02) << c.slope;
            const double octaves = std::abs (gainDb (sections, highPass ? hz / 8.0 : hz * 8.0, rate));
            EXPECT_GT (octaves, 0.8 * 3.0 * c.slope) << c.slope; // about the slope per octave, three octaves out
        }
}
