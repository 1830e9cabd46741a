#include "cabir/synth/CabParameters.h"
#include "cabir/synth/RecipeTables.h"
#include "cabir/synth/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
