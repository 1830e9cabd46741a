#include "editions/b/world/QuorDrive.h"
#include "editions/b/world/QuorSky.h"
#include "windscreen/SceneHash.h"

#include "GlHost.h"
#include "QuorAttributes.h"
#include "ShaderProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

// Each of the world's shaders drawn alone into a small float target with chosen uniforms, instances
// and history, so that its rules are probed pixel by pixel.
using namespace kestruneamp;
using namespace juce::gl;
using kestrune::testing::GlHost;
using kestrune::testing::pixelAt;
using kestrune::testing::ShaderProbe;
using quor::Vec3;

namespace
{
constexpr double tau = 6.283185307179586;
constexpr float jupiterSine = 0.16953284325349774f;

using Pixels = std::vector<float>;
using Matrix = std::array<float, 16>;

const auto& worldAttributes = kestrune::testing::quorAttributes;

double dot (const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3 cross (const Vec3& a, const Vec3& b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

Vec3 unit (const Vec3& v)
{
    const double length = std::sqrt (dot (v, v));
    return { v[0] / length, v[1] / length, v[2] / length };
}

Vec3 turned (const Vec3& from, const Vec3& toward, double angle)
{
    return { std::cos (angle) * from[0] + std::sin (angle) * toward[0], std::cos (angle) * from[1] + std::sin (angle) * toward[1],
             std::cos (angle) * from[2] + std::sin (angle) * toward[2] };
}

void set3 (ShaderProbe& probe, const char* name, const Vec3& v)
{
    probe.set (name, { static_cast<float> (v[0]), static_cast<float> (v[1]), static_cast<float> (v[2]) });
}

// The scene's projection (near 0.5 m, far 20 km) times the view from `eye` along `forward`, y up.
Matrix viewProjection (const Vec3& eye, const Vec3& forward, double tanX, double tanY)
{
    const Vec3 right = unit (cross (forward, { 0.0, 1.0, 0.0 }));
    const Vec3 up = cross (right, forward);
    const Vec3 rows[3] = { right, up, { -forward[0], -forward[1], -forward[2] } };
    double view[4][4] {};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            view[r][c] = rows[r][static_cast<std::size_t> (c)];
        view[r][3] = -dot (rows[r], eye);
    }
    view[3][3] = 1.0;
    const double projection[4][4] = { { 1.0 / tanX, 0, 0, 0 }, { 0, 1.0 / tanY, 0, 0 }, { 0, 0, -1.00005, -1.000025 }, { 0, 0, -1, 0 } };
    Matrix m {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += projection[r][k] * view[k][c];
            m[static_cast<std::size_t> (c * 4 + r)] = static_cast<float> (sum);
        }
    return m;
}

// The texture units the passes give the samplers, and a light with nothing but a white key from
// `sun`: no Jupiter, no airglow, lava, lamps or work lights, no shadow maps, the terminator far down.
void plainLight (ShaderProbe& probe, const Vec3& sun = { 0.0, 1.0, 0.0 })
{
    for (const auto& [name, unitNumber] : { std::pair { "uBase", 0 }, { "uNoise", 2 }, { "uFeat", 5 }, { "uRoad", 7 }, { "uSh0", 8 }, { "uSh1", 9 }, { "uHist", 10 } })
        probe.setInt (name, unitNumber);
    set3 (probe, "uSun", sun);
    probe.set ("uSunCol", { 1.0f, 1.0f, 1.0f });
    probe.set ("uSunK", { 1.0f });
    probe.set ("uJup", { 0.0f, 0.0f, -1.0f });
    probe.set ("uJupShine", { 0.0f, 0.0f, 0.0f });
    probe.set ("uTerm", { 1.0f, 0.0f, 0.0f, 0.01f });
    probe.set ("uLamps", { 1e5f, 1e5f, 1.0f, 0.0f });
    probe.set ("uSLBox", { 1.0f, 1.0f, 0.0f, 0.0f });
}

float maxAbsDifference (const Pixels& a, const Pixels& b)
{
    float most = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        most = std::max (most, std::abs (a[i] - b[i]));
    return most;
}

int pixelsWithAlphaAbove (const Pixels& rgba, float threshold)
{
    int count = 0;
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        count += rgba[i] > threshold ? 1 : 0;
    return count;
}

// --- The sky ---------------------------------------------------------------------------------------

// A black daytime sky with nothing in it: no stars resolved, Jupiter and the moons away, no Sun.
// The massifs show green (their ambient light), the plain beyond the horizon blue.
void emptySky (ShaderProbe& probe, std::uint8_t noise)
{
    plainLight (probe);
    probe.texture ("uNoise", 2, 4, 4, 4, std::vector<std::uint8_t> (64, noise), true);
    probe.set ("uTanHalf", { 1e-6f, 1e-6f });
    probe.set ("uPxAng", { 1.0f });
    const auto& giant = quor::giantFrame();
    set3 (probe, "uJup", giant.toCentre);
    set3 (probe, "uJupR", giant.right);
    set3 (probe, "uJupU", giant.up);
    set3 (probe, "uJupAxis", giant.axis);
    probe.set ("uJupSin", { jupiterSine });
    probe.set ("uJupCos", { 2.0f });
    probe.set ("uSep", { 3.0f });
    probe.set ("uRho", { std::asin (jupiterSine) });
    probe.set ("uMoon", { 0.0f, -1.0f, 0.0f, 0.001f, 0.0f, -1.0f, 0.0f, 0.001f }, 4);
    probe.set ("uMoonAlb", { 0.8f, 0.8f, 0.8f, 0.6f, 0.6f, 0.6f }, 3);
    const auto& band = quor::milkyWayFrame();
    set3 (probe, "uBandH", band.along);
    set3 (probe, "uBandT", band.climb);
    set3 (probe, "uBandN", band.pole);
    probe.set ("uFar", { 0.0f, 0.0f, 3.0f });
    probe.set ("uGKey", { 0.0f, 1.0f, 0.0f });
    probe.set ("uGAmb", { 0.0f, 4.0f, 0.0f });
}

void look (ShaderProbe& probe, const Vec3& forward)
{
    const Vec3 right = unit (cross (forward, { 0.0, 1.0, 0.0 }));
    set3 (probe, "uCamFwd", forward);
    set3 (probe, "uCamRight", right);
    set3 (probe, "uCamUp", cross (right, forward));
}

ShaderProbe skyProbe()
{
    return ShaderProbe ("quor/sky.vert", "quor/sky.frag", worldAttributes());
}
} // namespace

TEST (QuorSky, massifsStandOnlyBelowTheCutAndThePlainOnlyBelowTheHorizonsEdge)
{
    enum class Seen
    {
        massif,
        sky,
        plain
    };
    struct Case
    {
        double elevation;
        float eyeHeight;
        std::uint8_t noise;
        Seen seen;
    };
    // At full noise the far layer's top stands at 0.1334 rad, above the 0.13 cut; an eye 3 km up
    // sees over every massif.
    const Case cases[] = { { 0.131, 0.0f, 255, Seen::sky }, { 0.12, 0.0f, 255, Seen::massif }, { -0.001, 3000.0f, 0, Seen::sky }, { -0.002, 3000.0f, 0, Seen::plain }, { -0.001, 0.0f, 0, Seen::massif } };
    GlHost host;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        auto probe = skyProbe();
        ASSERT_TRUE (probe.built()) << probe.error();
        for (const auto& c : cases)
        {
            emptySky (probe, c.noise);
            probe.set ("uCamRel", { 0.0f, c.eyeHeight, 0.0f });
            look (probe, quor::skyDirection (0.7, c.elevation));
            const auto p = pixelAt (probe.draw (4, 4, 3), 4, 1, 1);
            const Seen seen = p[1] > 0.5f ? Seen::massif : (p[2] > 2.5f ? Seen::plain : Seen::sky);
            EXPECT_EQ (seen, c.seen) << c.elevation << " " << c.eyeHeight;
            if (seen == Seen::sky)
            {
                EXPECT_EQ (p[0] + p[1] + p[2], 0.0f) << c.elevation;
            }
        }
    }));
}

TEST (QuorSky, withoutTheSunUpNoDiscGlareCoronaOrFlashShowsAnywhere)
{
    // Jupiter lit by nothing, so the Sun's place changes only the Sun's own terms; the Sun just
    // outside the limb and the separation just behind it, so the corona and the flash are due.
    // Moving the Sun farther out along the same way then changes nothing unless those terms show.
    const auto& giant = quor::giantFrame();
    const float rho = std::asin (jupiterSine);
    const Vec3 nearLimb = turned (giant.toCentre, giant.right, rho + 0.01);
    const Vec3 farOut = turned (giant.toCentre, giant.right, rho + 0.12);
    GlHost host;
    Pixels off[2], on[2];
    ASSERT_TRUE (host.runOnGlThread ([&] {
        auto probe = skyProbe();
        ASSERT_TRUE (probe.built()) << probe.error();
        emptySky (probe, 128);
        probe.set ("uJupCos", { std::cos (rho) });
        probe.set ("uSep", { rho - 0.001f });
        probe.set ("uTanHalf", { 0.05f, 0.05f });
        probe.set ("uPxAng", { 0.1f / 32.0f });
        look (probe, nearLimb);
        for (int i = 0; i < 2; ++i)
        {
            set3 (probe, "uSun", i == 0 ? nearLimb : farOut);
            probe.set ("uSunUp", { 0.0f, 0.0f, 0.0f });
            off[i] = probe.draw (32, 32, 3);
            probe.set ("uSunUp", { 1.0f, 1.0f, 1.0f });
            on[i] = probe.draw (32, 32, 3);
        }
    }));
    EXPECT_LT (maxAbsDifference (off[0], off[1]), 1e-5f);
    EXPECT_GT (maxAbsDifference (on[0], on[1]), 1.0f);
}

TEST (QuorSky, theLimbEffectsEndSixHundredthsOfARadianOutsideTheLimb)
{
    const auto& giant = quor::giantFrame();
    const float rho = std::asin (jupiterSine);
    const Vec3 sun = turned (giant.toCentre, giant.right, rho + 0.02);
    GlHost host;
    Pixels atEdge, farAway, inside;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        auto probe = skyProbe();
        ASSERT_TRUE (probe.built()) << probe.error();
        emptySky (probe, 128);
        probe.set ("uJupCos", { std::cos (rho) });
        probe.set ("uJupSunCol", { 2.0f, 2.0f, 2.0f });
        probe.set ("uJupK", { 1.0f });
        probe.set ("uTanHalf", { 0.05f, 0.05f });
        probe.set ("uPxAng", { 0.1f / 32.0f });
        set3 (probe, "uSun", sun);
        probe.set ("uSunUp", { 1.0f, 1.0f, 1.0f });
        look (probe, turned (giant.toCentre, giant.right, rho));
        for (auto [separation, image] : { std::pair { rho + 0.06f, &atEdge }, { rho + 1.0f, &farAway }, { rho + 0.03f, &inside } })
        {
            probe.set ("uSep", { separation });
            *image = probe.draw (32, 32, 3);
        }
    }));
    EXPECT_LT (maxAbsDifference (atEdge, farAway), 1e-6f);
    EXPECT_GT (maxAbsDifference (inside, farAway), 0.01f);
}

TEST (QuorSky, jupitersCoveredDiscHidesTheSun)
{
    const auto& giant = quor::giantFrame();
    GlHost host;
    Pixels sunUp, sunDown;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        auto probe = skyProbe();
        ASSERT_TRUE (probe.built()) << probe.error();
        emptySky (probe, 128);
        probe.set ("uJupCos", { std::cos (std::asin (jupiterSine)) });
        probe.set ("uJupSunCol", { 2.0f, 2.0f, 2.0f });
        probe.set ("uJupK", { 1.0f });
        probe.set ("uSep", { 0.0f });
        set3 (probe, "uSun", giant.toCentre);
        probe.set ("uTanHalf", { 0.02f, 0.02f });
        probe.set ("uPxAng", { 0.04f / 16.0f });
        look (probe, giant.toCentre);
        probe.set ("uSunUp", { 1.0f, 1.0f, 1.0f });
        sunUp = probe.draw (16, 16, 3);
        probe.set ("uSunUp", { 0.0f, 0.0f, 0.0f });
        sunDown = probe.draw (16, 16, 3);
    }));
    EXPECT_LT (maxAbsDifference (sunUp, sunDown), 1e-5f);
    EXPECT_GT (pixelAt (sunUp, 16, 8, 8)[0], 0.001f); // the disc itself shows
}

TEST (QuorSky, byDayOnlyTheBrightStarsShowAtFiftyFivePercentWithoutTheMilkyWay)
{
    const auto& band = quor::milkyWayFrame();
    const auto inBand = [&band] (const Vec3& d) { return std::exp (-std::pow (std::asin (dot (d, band.pole)) / 0.20, 2.0)) > 0.5; };
    // A star's centre in cell (x, y) of a layer of n cells a turn.
    const auto centre = [] (int x, int y, int n, std::uint32_t seed) {
        const double az = (x + tallowby::hcell (x, y, seed + 1)) / n - 0.5;
        const double el = ((y + tallowby::hcell (x, y, seed + 2)) / n - 0.5) * tau;
        return quor::skyDirection (az * tau, el);
    };
    Vec3 bright {}, faint {};
    double expected[3] {};
    for (int y = 240; y < 285 && bright[1] == 0.0; ++y)
        for (int x = 0; x < 420 && bright[1] == 0.0; ++x)
            if (tallowby::hcell (x, y, 3) < 0.07 && inBand (centre (x, y, 420, 3)))
            {
                bright = centre (x, y, 420, 3);
                const double mix = tallowby::hcell (x, y, 7);
                const double brightness = (0.35 + 1.6 * std::pow (tallowby::hcell (x, y, 6), 3.0)) * 0.55;
                const double from[3] = { 0.70, 0.82, 1.0 }, to[3] = { 1.0, 0.86, 0.68 };
                for (int k = 0; k < 3; ++k)
                    expected[k] = (from[k] + (to[k] - from[k]) * mix) * brightness;
            }
    for (int y = 630; y < 740 && faint[1] == 0.0; ++y)
        for (int x = 0; x < 1100 && faint[1] == 0.0; ++x)
        {
            const Vec3 d = centre (x, y, 1100, 11);
            const double az = std::atan2 (d[0], -d[2]) / tau + 0.5, el = std::asin (d[1]) / tau + 0.5;
            const bool brightCellEmpty = tallowby::hcell (static_cast<int> (std::floor (az * 420)) % 420, static_cast<int> (std::floor (el * 420)), 3) >= 0.17;
            if (tallowby::hcell (x, y, 11) < 0.13 && inBand (d) && brightCellEmpty)
                faint = d;
        }
    ASSERT_NE (bright[1], 0.0);
    ASSERT_NE (faint[1], 0.0);

    GlHost host;
    std::array<float, 4> brightByDay {}, faintByDay {}, faintAtNight {};
    ASSERT_TRUE (host.runOnGlThread ([&] {
        auto probe = skyProbe();
        ASSERT_TRUE (probe.built()) << probe.error();
        emptySky (probe, 128);
        // Big bright stars (six pixels a cell) forgive the GPU's inexact arc functions; faint cells
        // of six pixels are kept.
        for (auto [direction, dark, pixelAngle, result] : { std::tuple { bright, 0.0f, 0.0025f, &brightByDay }, { faint, 0.0f, 0.001f, &faintByDay }, { faint, 1.0f, 0.001f, &faintAtNight } })
        {
            look (probe, direction);
            probe.set ("uDark", { dark });
            probe.set ("uPxAng", { pixelAngle });
            *result = pixelAt (probe.draw (4, 4, 3), 4, 1, 1);
        }
    }));
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR (brightByDay[static_cast<std::size_t> (k)], expected[k], 0.01 * expected[k]) << k;
    // Nothing else by day, in the middle of the Milky Way and on a faint star's centre.
    EXPECT_EQ (faintByDay[0] + faintByDay[1] + faintByDay[2], 0.0f);
    EXPECT_GT (faintAtNight[2], 0.05f);
}

// --- The post pass -----------------------------------------------------------------------------------

namespace
{
// The post program over a uniform scene colour, without dashboard or dial unless a case sets them.
void plainPost (ShaderProbe& probe, const std::array<float, 3>& scene, float exposure)
{
    probe.texture ("uColour", 4, 1, 1, { scene[0], scene[1], scene[2], 1.0f }, false);
    probe.set ("uSceneBox", { 0.0f, 0.0f, 1.0f, 1.0f });
    probe.set ("uExpo", { exposure });
    probe.set ("uDashOn", { 0.0f });
    probe.set ("uDial", { 0.0f, 0.0f, 0.0f, 1.0f });
}

std::vector<std::uint8_t> plate (std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 4; ++i)
        bytes.insert (bytes.end(), { r, g, b, a });
    return bytes;
}
} // namespace

TEST (QuorPost, theKneeCompressesHighlightsTowardWhiteAndPassesTheRest)
{
    struct Case
    {
        std::array<float, 3> scene;
        float exposure;
        std::array<float, 3> shown;
    };
    const Case cases[] = { { { 4.0f, 2.0f, 1.0f }, 1.0f, { 1.0f, 0.875f, 0.8125f } },
                           { { 2.0f, 1.0f, 0.5f }, 2.0f, { 1.0f, 0.875f, 0.8125f } },
                           { { 0.5f, 0.4f, 0.3f }, 1.0f, { 0.5f, 0.4f, 0.3f } } };
    GlHost host;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        ShaderProbe probe ("quor/post.vert", "quor/post.frag", worldAttributes());
        ASSERT_TRUE (probe.built()) << probe.error();
        for (const auto& c : cases)
        {
            plainPost (probe, c.scene, c.exposure);
            const auto centre = pixelAt (probe.draw (3, 3, 3), 3, 1, 1); // the view's centre: no vignette
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR (centre[k], c.shown[k], 1.0 / 255.0) << c.scene[0] << " " << k;
        }
    }));
}

TEST (QuorPost, anOpaquePlateHidesTheSceneAndWithoutDashboardTheSceneIsOnlyVignetted)
{
    GlHost host;
    std::array<float, 4> light {}, dark {}, corner {};
    ASSERT_TRUE (host.runOnGlThread ([&] {
        ShaderProbe probe ("quor/post.vert", "quor/post.frag", worldAttributes());
        ASSERT_TRUE (probe.built()) << probe.error();
        probe.texture ("uDash", 6, 2, 2, 4, plate (10, 200, 30, 255), false);
        probe.texture ("uDashDark", 11, 2, 2, 4, plate (40, 0, 90, 255), false);
        plainPost (probe, { 1000.0f, 1000.0f, 1000.0f }, 1.0f);
        probe.set ("uDashOn", { 1.0f });
        probe.set ("uDashMix", { 0.001f });
        light = pixelAt (probe.draw (3, 3, 3), 3, 0, 0);
        probe.set ("uDashMix", { 0.999f });
        dark = pixelAt (probe.draw (3, 3, 3), 3, 2, 2);

        plainPost (probe, { 0.5f, 0.4f, 0.3f }, 1.0f); // the plates stay bound but are off
        corner = pixelAt (probe.draw (9, 9, 3), 9, 0, 0);
    }));
    const float expectedLight[] = { 10 / 255.0f, 200 / 255.0f, 30 / 255.0f }, expectedDark[] = { 40 / 255.0f, 0.0f, 90 / 255.0f };
    const float ndc = 8.0f / 9.0f, vignette = 1.0f - 0.16f * (0.64f * ndc * ndc + ndc * ndc);
    const float scene[] = { 0.5f, 0.4f, 0.3f };
    for (std::size_t k = 0; k < 3; ++k)
    {
        EXPECT_NEAR (light[k], expectedLight[k], 1e-5f) << k;
        EXPECT_NEAR (dark[k], expectedDark[k], 1e-5f) << k;
        EXPECT_NEAR (corner[k], scene[k] * vignette, 1e-5f) << k;
    }
}

TEST (QuorPost, halfScaleReadingStandsTheNeedleStraightUpFromThePivot)
{
    // A 64-pixel stage with the pivot in its middle and a 30-pixel dial; y runs down on the stage.
    GlHost host;
    Pixels image;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        ShaderProbe probe ("quor/post.vert", "quor/post.frag", worldAttributes());
        ASSERT_TRUE (probe.built()) << probe.error();
        plainPost (probe, { 0.2f, 0.2f, 0.2f }, 1.0f);
        probe.set ("uDial", { 32.0f, 32.0f, 30.0f, 1.0f });
        probe.set ("uStage", { 64.0f, 64.0f });
        const float a = 3.6651914291880923f - 4.188790204786391f * 0.5f;
        probe.set ("uNeedle", { std::cos (a), -std::sin (a) });
        probe.set ("uNeedleCol", { 1.0f, 0.0f, 0.0f });
        image = probe.draw (64, 64, 3);
    }));
    const auto redAt = [&image] (int stageX, int stageY) { return pixelAt (image, 64, stageX, 63 - stageY)[0]; };
    for (int stageY = 12; stageY <= 28; ++stageY)
        EXPECT_GT (std::max (redAt (31, stageY), redAt (32, stageY)), 0.6f) << stageY; // the blade above the pivot
    for (int stageY : { 12, 20 })
        for (int stageX : { 26, 37 })
            EXPECT_LT (redAt (stageX, stageY), 0.25f) << stageX << " " << stageY; // and only a thin one
    for (const auto& [x, y] : { std::pair { 31, 44 }, { 44, 32 }, { 18, 32 } })
        EXPECT_LT (redAt (x, y), 0.25f) << x << " " << y; // nothing below it or to the sides
}

// --- Rocks and structures ----------------------------------------------------------------------------

namespace
{
// A triangle covering the view of a camera 10 m from it: flat on the ground seen from above, or
// upright facing +x seen from the side. Vertices of six floats: position, normal.
std::vector<float> coveringTriangle (bool upright)
{
    const float big = 400.0f;
    if (upright)
        return { 0, -big, -big, 1, 0, 0, 0, -big, 3 * big, 1, 0, 0, 0, 3 * big, -big, 1, 0, 0 };
    return { -big, 0, -big, 0, 1, 0, 3 * big, 0, -big, 0, 1, 0, -big, 0, 3 * big, 0, 1, 0 };
}

Vec3 eyeFor (bool upright)
{
    return upright ? Vec3 { 10.0, 0.0, 0.0 } : Vec3 { 0.0, 10.0, 0.0 };
}

Vec3 forwardFor (bool upright)
{
    return upright ? Vec3 { -1.0, 0.0, 0.0 } : unit ({ 0.0, -1.0, -0.001 });
}

void seeTriangle (ShaderProbe& probe, bool upright)
{
    const Vec3 eye = eyeFor (upright);
    set3 (probe, "uCamRel", eye);
    probe.setMatrix ("uViewProj", viewProjection (eye, forwardFor (upright), 0.5, 0.5));
}
} // namespace

TEST (QuorRock, glassHasNoCrustAndSilicateGetsItOnlyOnUpwardFaces)
{
    const Vec3 sun = unit ({ 1.0, 1.0, 0.0 });
    const double key = std::sqrt (0.5); // both faces see the key at 45°
    struct Case
    {
        float tint;
        bool upright;
        std::array<double, 3> albedo;
    };
    const double silicate[] = { 0.17 + 0.9 * 0.13, 0.16 + 0.9 * 0.10, 0.13 + 0.9 * 0.06 };
    const double crust[] = { 0.70, 0.62, 0.36 };
    const Case cases[] = {
        { 2.3f, false, { 0.05, 0.05, 0.05 } },
        { 0.9f, false, { silicate[0] * 0.65 + crust[0] * 0.35, silicate[1] * 0.65 + crust[1] * 0.35, silicate[2] * 0.65 + crust[2] * 0.35 } },
        { 0.9f, true, { silicate[0], silicate[1], silicate[2] } },
        { 1.9f, false, { 0.17 + 0.9 * 0.13, 0.16 + 0.9 * 0.10, 0.13 + 0.9 * 0.06 } }, // above 1.5: no crust
    };
    GlHost host;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        for (const auto& c : cases)
        {
            ShaderProbe rock ("quor/rock.vert", "quor/rock.frag", worldAttributes());
            ASSERT_TRUE (rock.built()) << rock.error();
            plainLight (rock, sun);
            seeTriangle (rock, c.upright);
            rock.stream (coveringTriangle (c.upright), 6, { { 0, 3, 0 }, { 1, 3, 3 } }, 0);
            rock.stream ({ 0, 0, 0, 0, 1, 1, 1, c.tint }, 8, { { 6, 4, 0 }, { 7, 4, 4 } }, 1);
            const auto p = pixelAt (rock.draw (4, 4, 3, 1), 4, 2, 2);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR (p[k], c.albedo[k] * key, 1e-4) << c.tint << " " << c.upright << " " << k;
        }
    }));
}

namespace
{
// A structure vertex: position, normal, the way it may widen, material, flag (eleven floats).
void structureVertex (std::vector<float>& v, float x, float y, float z, float acrossX, float material)
{
    v.insert (v.end(), { x, y, z, 0.0f, 0.0f, 1.0f, acrossX, 0.0f, 0.0f, material, 0.0f });
}

void drawsStructures (ShaderProbe& probe, const std::vector<float>& vertices, float seed)
{
    probe.stream (vertices, 11, { { 0, 3, 0 }, { 1, 3, 3 }, { 2, 3, 6 }, { 3, 1, 9 }, { 4, 1, 10 } }, 0);
    probe.stream ({ 0, 0, 0, 0, 1, 0, 0, seed }, 8, { { 6, 4, 0 }, { 7, 4, 4 } }, 1);
}
} // namespace

TEST (QuorStructure, onlyMarkedVerticesOfColourPassesWidenAFarThinBeam)
{
    // A work light's beam 10 cm wide and 20 m tall, 1 km ahead, between two pixel columns of a view
    // of 1.5625 m pixels: too thin to cover a pixel centre unless it widens to about 1.2 pixels.
    constexpr int side = 64;
    const float tanHalf = 0.05f;
    struct Case
    {
        float across;
        float shadowPass;
        bool widens;
    };
    const Case cases[] = { { 1.0f, 0.0f, true }, { 0.45f, 0.0f, false }, { 1.0f, 1.0f, false } };
    GlHost host;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        for (const auto& c : cases)
        {
            ShaderProbe probe ("quor/struct.vert", "quor/struct.frag", worldAttributes());
            ASSERT_TRUE (probe.built()) << probe.error();
            plainLight (probe);
            probe.set ("uCamRel", { 0.0f, 0.0f, 0.0f });
            probe.setMatrix ("uViewProj", viewProjection ({ 0.0, 0.0, 0.0 }, { 0.0, 0.0, -1.0 }, tanHalf, tanHalf));
            probe.set ("uPxAng", { 2.0f * tanHalf / side });
            probe.set ("uShadowPass", { c.shadowPass });
            std::vector<float> beam;
            for (const auto& [x, y] : { std::pair { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, -1 }, { 1, 1 }, { -1, 1 } })
                structureVertex (beam, 0.05f * static_cast<float> (x), 10.0f * static_cast<float> (y), -1000.0f, c.across * static_cast<float> (x), 6.0f);
            drawsStructures (probe, beam, 0.0f);
            const int covered = pixelsWithAlphaAbove (probe.draw (side, side, 6, 1), 0.5f);
            EXPECT_EQ (covered > 0, c.widens) << c.across << " " << c.shadowPass;
            if (c.widens)
            {
                EXPECT_GE (covered, 20);
            }
        }
    }));
}

TEST (QuorStructure, aBeaconIsLitForTheLastFourteenHundredthsOfItsBlink)
{
    struct Case
    {
        float time;
        float seed;
        bool lit;
    };
    // The blink's phase is time / 2.4 + 7 · seed; lit from 0.86 of it on.
    const Case cases[] = { { 2.4f * 0.85f, 0.0f, false }, { 2.4f * 0.87f, 0.0f, true }, { 2.4f * 0.99f, 0.0f, true }, { 2.4f * 1.01f, 0.0f, false }, { 2.4f * 0.17f, 0.1f, true }, { 2.4f * 0.15f, 0.1f, false } };
    GlHost host;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        for (const auto& c : cases)
        {
            ShaderProbe probe ("quor/struct.vert", "quor/struct.frag", worldAttributes());
            ASSERT_TRUE (probe.built()) << probe.error();
            plainLight (probe);
            seeTriangle (probe, true);
            probe.set ("uTime", { c.time });
            std::vector<float> triangle;
            const auto corners = coveringTriangle (true);
            for (std::size_t v = 0; v < 3; ++v)
                structureVertex (triangle, corners[v * 6], corners[v * 6 + 1], corners[v * 6 + 2], 0.0f, 5.0f);
            drawsStructures (probe, triangle, c.seed);
            const auto p = pixelAt (probe.draw (4, 4, 3, 1), 4, 2, 2);
            EXPECT_NEAR (p[0], c.lit ? 3.08f : 0.08f, 1e-4f) << c.time << " " << c.seed;
            EXPECT_NEAR (p[1], (c.lit ? 3.08f : 0.08f) * 0.12f, 1e-4f);
        }
    }));
}

// --- Plumes, bodies and snow -------------------------------------------------------------------------

namespace
{
constexpr std::array<float, 4> backdrop { 0.1f, 0.2f, 0.3f, 1.0f };

// The activity history: 256 columns a row, every row at `active` but `quietRow`, which is 0.
std::vector<std::uint8_t> history (std::uint8_t active, int quietRow)
{
    std::vector<std::uint8_t> bytes (256 * 32, active);
    std::fill_n (bytes.begin() + quietRow * 256, 256, std::uint8_t { 0 });
    return bytes;
}

// A camera at the origin looking along −z over a wide view, 64 × 64 pixels.
void wideView (ShaderProbe& probe, const Vec3& eye = { 0.0, 0.0, 0.0 }, const Vec3& forward = { 0.0, 0.0, -1.0 }, double tanHalf = 1.0)
{
    plainLight (probe);
    set3 (probe, "uCamRel", eye);
    const Vec3 right = unit (cross (forward, { 0.0, 1.0, 0.0 }));
    set3 (probe, "uCamR", right);
    set3 (probe, "uCamU", cross (right, forward));
    probe.setMatrix ("uViewProj", viewProjection (eye, forward, tanHalf, tanHalf));
    probe.set ("uPxAng", { static_cast<float> (2.0 * tanHalf / 64.0) });
    probe.set ("uTime", { 20.0f });
}

ShaderProbe::Options over (int first = 0)
{
    ShaderProbe::Options options;
    options.clear = backdrop;
    options.premultipliedBlend = true;
    options.first = first;
    return options;
}

bool untouched (const Pixels& image)
{
    for (std::size_t i = 0; i < image.size(); ++i)
        if (image[i] != backdrop[i % 4])
            return false;
    return true;
}
} // namespace

TEST (QuorPlume, aVentWithoutActivityAtLaunchDrawsNoParticle)
{
    struct Case
    {
        float kind;
        int vertices;
        int quietRow;
        bool drawn;
    };
    // The emitter reads row 3 of the history.
    const Case cases[] = { { 0.0f, 1056, 3, false }, { 0.0f, 1056, 5, true }, { 1.0f, 1080, 3, false }, { 1.0f, 1080, 5, true } };
    GlHost host;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        for (const auto& c : cases)
        {
            ShaderProbe probe ("quor/plume.vert", "quor/plume.frag", worldAttributes());
            ASSERT_TRUE (probe.built()) << probe.error();
            wideView (probe);
            probe.texture ("uHist", 10, 256, 32, 1, history (255, c.quietRow), false);
            probe.stream ({ 0, -40, -150, c.kind, 100, 0.5f, 0.3f, 3, 0.5f, 0, 0, 0 }, 12, { { 1, 4, 0 }, { 2, 4, 4 }, { 3, 4, 8 } }, 1);
            EXPECT_EQ (untouched (probe.draw (64, 64, c.vertices, 1, over())), ! c.drawn) << c.kind << " " << c.quietRow;
        }
    }));
}

TEST (QuorPlume, burstsLiveSevenSecondsAfterTheirSpreadAndThinningDropsOddParticles)
{
    struct Case
    {
        float age;
        int particle; // -1: all of them
        float thin;
        bool drawn;
    };
    const Case cases[] = { { 3.0f, -1, 0.0f, true }, { 7.16f, -1, 0.0f, false }, { 0.0f, -1, 0.0f, false }, { 0.5f, 4, 1.0f, true }, { 0.5f, 5, 1.0f, false }, { 0.5f, 5, 0.0f, true } };
    GlHost host;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        for (const auto& c : cases)
        {
            ShaderProbe probe ("quor/plume.vert", "quor/plume.frag", worldAttributes());
            ASSERT_TRUE (probe.built()) << probe.error();
            wideView (probe);
            probe.texture ("uHist", 10, 256, 32, 1, history (255, 0), false);
            probe.set ("uThinF", { c.thin });
            probe.stream ({ 0, -20, -60, 2, 0, 4, 0.7f, 1, 0, c.age, 1, 0 }, 12, { { 1, 4, 0 }, { 2, 4, 4 }, { 3, 4, 8 } }, 1);
            const auto image = c.particle < 0 ? probe.draw (64, 64, 1560, 1, over()) : probe.draw (64, 64, 6, 1, over (6 * c.particle));
            EXPECT_EQ (untouched (image), ! c.drawn) << c.age << " " << c.particle << " " << c.thin;
        }
    }));
}

TEST (QuorPlumeBody, aRayMissingEveryVolumeLeavesTheSceneAndACameraInsideSeesTheBody)
{
    // A plume 300 m high over a ring of 150 m. At 60 m up a ray passing 150 m from the axis goes
    // through the hull's box but outside the shell, the column and the curtain.
    struct Case
    {
        Vec3 eye;
        Vec3 forward;
        GLenum cull;
        bool drawn;
    };
    const Case cases[] = {
        { { -1000.0, 60.0, 150.0 }, { 1.0, 0.0, 0.0 }, juce::gl::GL_BACK, false },
        { { -1000.0, 60.0, 0.0 }, { 1.0, 0.0, 0.0 }, juce::gl::GL_BACK, true },
        { { 60.0, 30.0, 0.0 }, { -1.0, 0.0, 0.0 }, juce::gl::GL_FRONT, true }, // inside the hull, its far faces drawn
    };
    GlHost host;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        for (const auto& c : cases)
        {
            ShaderProbe probe ("quor/pvol.vert", "quor/pvol.frag", worldAttributes());
            ASSERT_TRUE (probe.built()) << probe.error();
            wideView (probe, c.eye, c.forward, 0.001);
            probe.texture ("uNoise", 2, 4, 4, 4, std::vector<std::uint8_t> (64, 128), true);
            probe.texture ("uHist", 10, 256, 32, 1, history (255, 0), false);
            probe.stream ({ 0, 0, 0, 300, 150, 0.5f, 2, 0.3f, 0.5f, 18, 0, 0 }, 12, { { 1, 4, 0 }, { 2, 4, 4 }, { 3, 4, 8 } }, 1);
            auto options = over();
            options.cull = c.cull;
            const auto image = probe.draw (8, 8, 60, 1, options);
            EXPECT_EQ (untouched (image), ! c.drawn) << c.eye[0] << " " << c.eye[2];
            if (c.drawn)
            {
                EXPECT_GT (pixelAt (image, 8, 4, 4)[0], backdrop[0] + 0.01f);
            }
        }
    }));
}

TEST (QuorSnow, halfTheSnowCoversAboutHalfThePixelsOfFullSnow)
{
    constexpr int width = 320, height = 180;
    const double tanX = 1.125, tanY = tanX * height / width;
    const Matrix projection = viewProjection ({ 0.0, 0.0, 0.0 }, { 0.0, 0.0, -1.0 }, tanX, tanY);
    GlHost host;
    int covered[2] {};
    ASSERT_TRUE (host.runOnGlThread ([&] {
        ShaderProbe probe ("quor/snow.vert", "quor/snow.frag", worldAttributes());
        ASSERT_TRUE (probe.built()) << probe.error();
        plainLight (probe);
        probe.setMatrix ("uProj", projection);
        probe.set ("uRes", { static_cast<float> (width), static_cast<float> (height) });
        probe.set ("uExpo", { 1.0f });
        probe.set ("uCount", { 6000.0f });
        probe.set ("uTime", { 12.0f });
        probe.set ("uSunV", { 0.0f, 0.5f, -0.8f });
        for (int i = 0; i < 2; ++i)
        {
            const float snow = i == 0 ? 0.5f : 1.0f;
            probe.set ("uSnow", { snow });
            ShaderProbe::Options options;
            options.premultipliedBlend = true;
            covered[i] = pixelsWithAlphaAbove (probe.draw (width, height, 6 * static_cast<int> (std::ceil (snow * 6000 * 1.07)), 0, options), 0.002f);
        }
    }));
    ASSERT_GT (covered[1], 500);
    EXPECT_NEAR (static_cast<double> (covered[0]) / covered[1], 0.5, 0.08) << covered[0] << " of " << covered[1];
}

// --- Whole frames ------------------------------------------------------------------------------------

namespace
{
constexpr double lookingPitch = -0.03490658503988659; // the camera's pitch when it stands still

struct Shot
{
    std::vector<std::uint8_t> output; // RGBA8, bottom row first
    std::vector<float> scene;         // the scene target's floats
    bool finite = true;
};

// The drive settled on its knobs, the camera turned to Jupiter, one frame rendered at 320 × 180.
Shot shoot (quor::QuorDrive& drive, double driveKnob, double blendKnob, bool hit, double scale, double heading = quor::giantAzimuth(),
            double pitch = lookingPitch)
{
    auto& world = drive.scene();
    drive.setDriveKnob (driveKnob);
    drive.setBlendKnob (blendKnob);
    drive.setListening (hit);
    drive.advance (1.0 / 60.0);
    world.smoothedDrive = driveKnob;
    world.smoothedBlend = blendKnob;
    if (hit)
        drive.hear (1.0f, 1.0f);
    drive.advance (1.0 / 60.0);
    world.heading = heading;
    world.pitch = pitch;
    drive.render (320, 180, 0, 0, 0, static_cast<float> (scale));
    Shot shot;
    int width = 0, height = 0;
    drive.readPixels (shot.output, width, height);
    const auto& target = drive.renderer().sceneTarget;
    shot.scene.resize (static_cast<std::size_t> (target.width * target.height * 4));
    glBindTexture (GL_TEXTURE_2D, target.colour);
    glGetTexImage (GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, shot.scene.data());
    glBindTexture (GL_TEXTURE_2D, 0);
    shot.finite = std::all_of (shot.scene.begin(), shot.scene.end(), [] (float v) { return std::isfinite (v); });
    return shot;
}

// The mean of one channel over a square of the output around a point in normalised device units.
double meanAround (const Shot& shot, double ndcX, double ndcY, int radius, int channel)
{
    const int cx = static_cast<int> ((ndcX * 0.5 + 0.5) * 320), cy = static_cast<int> ((ndcY * 0.5 + 0.5) * 180);
    double sum = 0.0;
    int count = 0;
    for (int y = std::max (0, cy - radius); y <= std::min (179, cy + radius); ++y)
        for (int x = std::max (0, cx - radius); x <= std::min (319, cx + radius); ++x, ++count)
            sum += shot.output[static_cast<std::size_t> ((y * 320 + x) * 4 + channel)];
    return sum / std::max (count, 1);
}
} // namespace

TEST (QuorWorldFrame, dayDuskEclipseNightAndAHitDrawFiniteFramesAndTheHitLightsJupitersAurora)
{
    GlHost host;
    quor::QuorDrive drive { quor::Art {} };
    std::map<std::string, Shot> shots;
    std::array<double, 2> jupiter {};
    bool built = false;
    ASSERT_TRUE (host.runOnGlThread (
        [&] {
            built = drive.buildGl();
            if (! built)
                return;
            shots["day"] = shoot (drive, 1.0, 1.0, false, 1.0);
            shots["sunset"] = shoot (drive, 0.35, 1.0, false, 1.0);
            shots["eclipse"] = shoot (drive, 1.0, 0.0, false, 1.0);
            shots["night"] = shoot (drive, 0.0, 1.0, false, 1.0);
            shots["day again"] = shoot (drive, 1.0, 1.0, false, 1.0);
            shots["hit"] = shoot (drive, 1.0, 1.0, true, 1.0);
            shots["half scale"] = shoot (drive, 1.0, 1.0, false, 0.5);
            shots["full scale"] = shoot (drive, 1.0, 1.0, false, 1.0);
            // Facing the day's Sun, 8° below it, by day and in the eclipse.
            const auto faceTheSun = [&drive] (double driveKnob, double blendKnob) {
                const auto sun = quor::skyState (1.0, 1.0);
                return shoot (drive, driveKnob, blendKnob, false, 1.0, sun.sunAzimuth, sun.sunAltitude - 0.14);
            };
            shots["sky by day"] = faceTheSun (1.0, 1.0);
            shots["sky in the eclipse"] = faceTheSun (1.0, 0.0);
            // Where Jupiter's centre lands in the view.
            const double h = quor::giantAzimuth(), p = lookingPitch;
            const Vec3 forward { std::sin (h) * std::cos (p), std::sin (p), -std::cos (h) * std::cos (p) };
            const Vec3 right { std::cos (h), 0.0, std::sin (h) };
            const Vec3 up { -std::sin (h) * std::sin (p), std::cos (p), std::cos (h) * std::sin (p) };
            const Vec3& j = quor::giantFrame().toCentre;
            const double tanX = 1.125, tanY = tanX * 180.0 / 320.0;
            jupiter = { dot (j, right) / dot (j, forward) / tanX, dot (j, up) / dot (j, forward) / tanY };
            drive.releaseGl();
            tallowby::resetGlState();
        },
        180000));
    ASSERT_TRUE (built) << drive.glError();
    for (const auto& [name, shot] : shots)
    {
        EXPECT_TRUE (shot.finite) << name;
        EXPECT_EQ (shot.output.size(), 320u * 180u * 4u) << name;
    }
    // The sky a little above the day's Sun, at the same place of the view in the eclipse.
    const auto skyProbe = [] (const Shot& shot) {
        return meanAround (shot, 0.0, 0.45, 3, 0) + meanAround (shot, 0.0, 0.45, 3, 1) + meanAround (shot, 0.0, 0.45, 3, 2);
    };
    EXPECT_GT (skyProbe (shots["sky by day"]), skyProbe (shots["sky in the eclipse"]));
    // The aurora is blue and lies about the poles: the hit makes the top of Jupiter's disc bluer than
    // the same day without it.
    const auto blueOverRed = [&jupiter] (const Shot& shot) {
        return meanAround (shot, jupiter[0], jupiter[1] + 0.25, 3, 2) - meanAround (shot, jupiter[0], jupiter[1] + 0.25, 3, 0);
    };
    EXPECT_GT (blueOverRed (shots["hit"]), blueOverRed (shots["day again"]) + 10.0);

    // Half scale draws the same picture: the resolution and the half-size bodies show only at edges.
    const auto& half = shots["half scale"].output;
    const auto& full = shots["full scale"].output;
    double total = 0.0;
    int far = 0;
    for (std::size_t i = 0; i < half.size(); ++i)
    {
        const int d = std::abs (int (half[i]) - int (full[i]));
        total += d;
        far += d > 32 ? 1 : 0;
    }
    EXPECT_LT (total / half.size(), 4.0) << far;
    EXPECT_LT (far, static_cast<int> (half.size() / 25)) << total / half.size();
}
