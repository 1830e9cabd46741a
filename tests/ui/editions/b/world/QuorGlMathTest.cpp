// What the world's GL half decides on the CPU: the frame's sizes and crop, the dashboard's probe,
// the needle, the post pass's partial rectangle and the shadow cascades' fits and schedule.
#include "editions/b/world/QuorGl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace kestruneamp::quor;

TEST (QuorGlFrame, theGlassBoxCropsTheSceneToEvenCornersWithAPixelToSpare)
{
    const GlassBounds glass { 0.2, 0.1, 0.8, 0.6, true };
    const auto box = sceneBoxOf (1000, 500, &glass);
    EXPECT_EQ (box.x0, 198);
    EXPECT_EQ (box.y0, 198);
    EXPECT_EQ (box.x1, 801);
    EXPECT_EQ (box.y1, 451);
    EXPECT_EQ (box.width(), 603);
    EXPECT_EQ (box.height(), 253);

    const auto whole = sceneBoxOf (1000, 500, nullptr);
    EXPECT_EQ (whole.width(), 1000);
    EXPECT_EQ (whole.height(), 500);
    const GlassBounds edges { 0.0, 0.0, 1.0, 1.0, true };
    const auto clamped = sceneBoxOf (1000, 500, &edges);
    EXPECT_EQ (clamped.x0, 0);
    EXPECT_EQ (clamped.y0, 0);
    EXPECT_EQ (clamped.x1, 1000);
    EXPECT_EQ (clamped.y1, 500);
}

TEST (QuorGlFrame, theRenderScaleSetsTheLadderStepAndTheViewSize)
{
    const struct
    {
        double scale;
        int step;
    } steps[] = { { 1.0, 0 }, { 0.75, 1 }, { 0.74, 2 }, { 0.5, 2 } };
    for (const auto& s : steps)
        EXPECT_EQ (ladderStepOf (s.scale), s.step) << s.scale;
    EXPECT_EQ (viewSide (1, 0.5), 2);
    EXPECT_EQ (viewSide (5, 0.5), 3); // 2.5 rounds up
    EXPECT_EQ (viewSide (1000, 0.75), 750);
}

TEST (QuorGlFrame, picturesArePremultipliedAndTheDialIsProbedAtItsScale)
{
    std::vector<std::uint8_t> pixel { 200, 100, 50, 128, 255, 255, 255, 0 };
    premultiplyRgba (pixel);
    EXPECT_EQ (pixel, (std::vector<std::uint8_t> { 100, 50, 25, 128, 0, 0, 0, 0 }));

    const auto probe = dialProbeOf (3344);
    EXPECT_NEAR (probe.x, 238.4, 1e-9);
    EXPECT_NEAR (probe.y, 1129.8, 1e-9);
    EXPECT_NEAR (probe.radius, 1.6, 1e-12);
    EXPECT_EQ (probe.margin, 8);
    EXPECT_EQ (dialProbeOf (836).radius, 1.0); // never below a pixel
}

TEST (QuorGlFrame, theNeedleSweepsFrom210DegreesAtRestToMinus30AtFullScale)
{
    const double half = std::sqrt (3.0) / 2.0;
    const struct
    {
        double reading, x, y;
    } cases[] = { { 0.5, 0.0, -1.0 }, { -0.2, -half, 0.5 }, { 0.0, -half, 0.5 }, { 1.0, half, 0.5 }, { 3.0, half, 0.5 }, { NAN, -half, 0.5 } };
    for (const auto& c : cases)
    {
        const auto n = needleDirection (c.reading);
        EXPECT_NEAR (n[0], c.x, 1e-12) << c.reading;
        EXPECT_NEAR (n[1], c.y, 1e-12) << c.reading;
    }
}

TEST (QuorGlFrame, aPartialPostPassRedrawsTheWindowAndTheDialGrownByAPixel)
{
    const GlassBounds glass { 0.2, 0.1, 0.8, 0.6, true };
    EXPECT_EQ (partialRedrawRect (glass, 1000, 500), (std::array<int, 4> { 48, 179, 753, 272 }));
    // A window reaching the picture's edges: the rectangle starts at 0 and stops at the output.
    const GlassBounds wide { 0.0005, 0.0, 0.9999, 0.9999, true };
    EXPECT_EQ (partialRedrawRect (wide, 1000, 500), (std::array<int, 4> { 0, 0, 1000, 500 }));
}

TEST (QuorGlFrame, groundLevelsArePushedAheadAndSnappedToTheirCoarseGrid)
{
    const auto levels = QuorGl::groundLevels (24520.0, 24680.0, 0.0);
    const double halves[4] = { 76.8, 230.4, 691.2, 2419.2 };
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto& l = levels[i];
        EXPECT_NEAR (l.halfSpan, halves[i], 1e-9);
        EXPECT_NEAR (l.centreZ, 24680.0 - 0.35 * halves[i], 1e-9); // heading 0 looks toward −z
        EXPECT_NEAR (std::remainder (l.originX, l.coarse), 0.0, 1e-6);
        EXPECT_LE (l.originX, l.centreX - l.halfSpan);
        EXPECT_GT (l.originX + l.coarse, l.centreX - l.halfSpan);
    }
}

// Frames in a row with one light: which of them draw the near and the far cascade.
std::vector<std::pair<bool, bool>> schedule (CascadeSchedule& s, const std::vector<Vec3>& lights)
{
    std::vector<std::pair<bool, bool>> drawn;
    const CascadeBox box { 0.0, 0.0, 130.0, -40.0, 70.0 };
    for (const auto& light : lights)
    {
        const auto due = s.due (light);
        const auto fit = fitBox (light, 1536, box, {});
        s.advance (due, fit, fit, light);
        drawn.emplace_back (due.near, due.far);
    }
    return drawn;
}

TEST (QuorCascades, aStillLightRedrawsTheNearMapEveryThirdAndTheFarMapEveryFourthFrame)
{
    CascadeSchedule s;
    const Vec3 still { 0.6, 0.64, 0.48 };
    const auto drawn = schedule (s, std::vector<Vec3> (9, still));
    const std::vector<std::pair<bool, bool>> expected { { true, true }, { false, false }, { false, false }, { true, false }, { false, true }, { false, false }, { true, false }, { false, false }, { false, true } };
    EXPECT_EQ (drawn, expected);

    std::vector<Vec3> moving;
    for (int i = 0; i < 4; ++i)
        moving.push_back ({ 0.6, 0.64 + 0.0001 * (i + 1), 0.48 });
    for (const auto& [near, far] : schedule (s, moving))
        EXPECT_TRUE (near && far);

    s.reset();
    EXPECT_EQ (schedule (s, { moving.back() }).front(), std::make_pair (true, true));
}

TEST (QuorCascades, onlyAKeyLightBrighterThanATenThousandthCastsIntoCompleteMaps)
{
    const struct
    {
        Vec3 key;
        bool nearComplete, farComplete, casts;
    } cases[] = {
        { { 0.0001, 0.0001, 0.0001 }, true, true, false },
        { { 0.0, 0.00015, 0.0 }, true, true, true },
        { { 1.0, 0.9, 0.8 }, false, true, false },
        { { 1.0, 0.9, 0.8 }, true, false, false },
        { { 1.0, 0.9, 0.8 }, true, true, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (castsShadows (c.key, c.nearComplete, c.farComplete), c.casts) << c.key[1];
}

TEST (QuorCascades, aFitCoversItsBoxAndAVerticalLightGivesFiniteMatrices)
{
    const CascadeBox box { 24600.0, 24500.0, 130.0, 10.0, 120.0 };
    const Vec3 light { 0.48, 0.6, -0.64 };
    Cascade c;
    fitCascade (c, light, 1536, {}, box, 24520.0, 24680.0);
    // Every corner of the box lands inside the unit cube of the lookup.
    for (int corner = 0; corner < 8; ++corner)
    {
        const double p[3] = { box.centreX - 24520.0 + ((corner & 1) ? 130.0 : -130.0), (corner & 4) ? 120.0 : 10.0, box.centreZ - 24680.0 + ((corner & 2) ? 130.0 : -130.0) };
        for (int axis = 0; axis < 3; ++axis)
        {
            double v = c.lookup[static_cast<std::size_t> (12 + axis)];
            for (int k = 0; k < 3; ++k)
                v += c.lookup[static_cast<std::size_t> (k * 4 + axis)] * p[k];
            EXPECT_GT (v, 0.0);
            EXPECT_LT (v, 1.0);
        }
    }
    EXPECT_NEAR (c.texelSize, 2.0 * std::max (c.fit.halfRight, c.fit.halfUp) / 1536.0, 1e-12);

    for (const auto& previous : { CascadeFit {}, c.fit })
    {
        Cascade overhead;
        fitCascade (overhead, { 0.0, 1.0, 0.0 }, 1024, {}, box, 24520.0, 24680.0);
        overhead.fit = fitBox ({ 0.0, 1.0, 0.0 }, 1024, box, previous);
        cascadeMatrices (overhead, overhead.fit, 24520.0, 24680.0);
        for (const float v : overhead.viewProjection)
            EXPECT_TRUE (std::isfinite (v));
        for (const float v : overhead.lookup)
            EXPECT_TRUE (std::isfinite (v));
    }
    EXPECT_EQ (fitBox ({ 0.0, 1.0, 0.0 }, 1024, box, c.fit).right, c.fit.right); // the previous axes kept
}
} // namespace
