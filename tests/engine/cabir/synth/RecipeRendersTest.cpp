#include "cabir/synth/CabParameters.h"
#include "cabir/synth/FilterShapes.h"
#include "cabir/synth/RecipeTables.h"
#include "cabir/synth/Render.h"
#include "cabir/synth/RenderContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

using namespace cabir::synth;

// Every box of both recipe texts, as it comes and with each back the description may choose,
// gives a finite, audible response: no recipe value makes a formula of the model divide by zero.
TEST (RecipeRenders, everyBoxWithEveryBackGivesAFiniteAudibleResponse)
{
    int boxes = 0;
    for (const Table* table : { &recipeTables().bass, &recipeTables().guitar })
        for (const auto& section : *table)
        {
            const auto cap = section.name.rfind (" cap");
            if (cap == std::string::npos || cap + 4 != section.name.size())
                continue;
            ++boxes;
            const std::string box = section.name.substr (0, cap);
            for (const std::int32_t back : { -1, 0, 1, 2, 3 })
            {
                Pair pair;
                pair.x = 0.3;
                pair.distance = 0.05;
                pair.horn = true;
                pair.wall = true;
                pair.back = back;
                const Cab cab = makeCab (*table, box, pair);
                ASSERT_FALSE (cab.driverXy.empty()) << box;
                const auto out = render (cab, 1024);
                double peak = 0.0;
                for (const double s : out)
                {
                    ASSERT_TRUE (std::isfinite (s)) << box << " back " << back;
                    peak = std::max (peak, std::abs (s));
                }
                EXPECT_GT (peak, 1e-6) << box << " back " << back;
            }
        }
    EXPECT_GT (boxes, 20);
}

namespace
{
// The cone's breakup as a neutral microphone hears it one metre in front of the box, in dB over
// the piston alone: the model's own cone grid, mode shapes and driver gains, every point of every
// driver summed in phase, so that neither the microphone's voice nor the paths to the drivers
// colour it.
double breakupDb (const RenderContext& context, double hz)
{
    std::complex<double> sum = 0.0;
    double gains = 0.0;
    for (std::size_t driver = 0; driver < context.conePoints.size(); ++driver)
    {
        const auto& modes = driverModes (*context.cab, driver);
        const auto& points = context.conePoints[driver];
        std::complex<double> cone = 0.0;
        double area = 0.0;
        for (std::size_t point = 0; point < points.size(); ++point)
        {
            std::complex<double> motion = 1.0;
            for (std::size_t m = 0; m < modes.size(); ++m)
                motion += context.modeShapes[driver][m][point] * modes[m].residue * bandPass (hz, modes[m].freqHz, modes[m].q);
            cone += points[point].weight * motion;
            area += points[point].weight;
        }
        sum += context.driverGains[driver] * cone / area;
        gains += context.driverGains[driver];
    }
    return 20.0 * std::log10 (std::abs (sum / gains));
}
} // namespace

// No bass box rings: heard by the neutral microphone at one metre, its cone's breakup lifts no
// frequency from 300 Hz to 4 kHz more than 4 dB above the one-octave average around it. A single
// driver shows its modes as drawn, with nothing to average them out.
TEST (RecipeRenders, noBassBoxsBreakupPeaksMoreThan4DbAboveItsOctave)
{
    constexpr int stepsPerOctave = 48;
    const double step = std::pow (2.0, 1.0 / stepsPerOctave);
    int boxes = 0;
    for (const auto& section : recipeTables().bass)
    {
        const auto cap = section.name.rfind (" cap");
        if (cap == std::string::npos || cap + 4 != section.name.size())
            continue;
        ++boxes;
        const std::string box = section.name.substr (0, cap);
        Pair neutral;
        neutral.distance = 1.0;
        neutral.horn = true;
        const Cab cab = makeCab (recipeTables().bass, box, neutral);
        const auto context = prepareRender (cab, 8192);

        // From half an octave under 300 Hz to half an octave over 4 kHz.
        std::vector<double> hz, db;
        for (double f = 300.0 / std::sqrt (2.0); f <= 4000.0 * std::sqrt (2.0) * step; f *= step)
        {
            hz.push_back (f);
            db.push_back (breakupDb (context, f));
        }
        double worst = -100.0, worstHz = 0.0;
        for (std::size_t i = stepsPerOctave / 2; i + stepsPerOctave / 2 < hz.size(); ++i)
        {
            double average = 0.0;
            for (std::size_t j = i - stepsPerOctave / 2; j <= i + stepsPerOctave / 2; ++j)
                average += db[j];
            average /= stepsPerOctave + 1;
            if (db[i] - average > worst)
            {
                worst = db[i] - average;
                worstHz = hz[i];
            }
        }
        EXPECT_LE (worst, 4.0) << box << " peaks at " << worstHz << " Hz";
    }
    EXPECT_EQ (boxes, 28);
}
