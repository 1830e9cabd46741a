// Edition B's world shaders on the GL at hand (under the test command: Mesa's llvmpipe on a virtual
// screen, drawing on the CPU). Each program is drawn alone into a 320 x 180 float target with a
// busy load (the sky at an eclipse with the Milky Way, a view full of rocks, plumes and hulls, full
// snow), timed by a GL timer query; the reference is the post pass over the same target in the same
// run. Then one whole frame of the world at 1672 x 941, waited for with glFinish.
//
// Counters: gpu_ms (the draw's GPU time), vs_post (over the post pass); for the whole frame ms.
#include "editions/b/world/QuorDrive.h"
#include "editions/b/world/QuorMeshes.h"
#include "editions/b/world/QuorSky.h"

#include "../../tests/ui/editions/b/world/QuorAttributes.h"
#include "../support/SmokeRun.h"
#include "GlHost.h"
#include "ShaderProbe.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{
using namespace juce::gl;
using namespace kestruneamp;
using kestrune::testing::GlHost;
using kestrune::testing::ShaderProbe;
using Clock = std::chrono::steady_clock;

constexpr int width = 320, height = 180;
constexpr float tanX = 1.125f, tanY = tanX * height / width;

bool haveScreen (benchmark::State& state)
{
    if (const char* display = std::getenv ("DISPLAY"); display != nullptr && *display != '\0')
        return true;
    state.SkipWithError ("needs a screen with OpenGL (run it under scripts/with-xvfb.sh)");
    for (auto _ : state)
    {
    }
    return false;
}

// The view of a camera at the origin looking along −z (the scene's projection, near 0.5 m).
std::array<float, 16> projection()
{
    return { 1.0f / tanX, 0, 0, 0, 0, 1.0f / tanY, 0, 0, 0, 0, -1.00005f, -1.0f, 0, 0, -1.000025f, 0 };
}

void set3 (ShaderProbe& probe, const char* name, const quor::Vec3& v)
{
    probe.set (name, { static_cast<float> (v[0]), static_cast<float> (v[1]), static_cast<float> (v[2]) });
}

// The shared light of a low Sun with Jupiter's shine, and the units of the samplers.
void daylight (ShaderProbe& probe)
{
    for (const auto& [name, unit] : { std::pair { "uBase", 0 }, { "uNoise", 2 }, { "uFeat", 5 }, { "uRoad", 7 }, { "uSh0", 8 }, { "uSh1", 9 }, { "uHist", 10 } })
        probe.setInt (name, unit);
    probe.set ("uSun", { 0.3f, 0.3f, -0.905f });
    probe.set ("uSunCol", { 1.0f, 0.9f, 0.8f });
    probe.set ("uSunK", { 1.0f });
    probe.set ("uJup", { 0.0f, 0.18f, -0.98f });
    probe.set ("uJupShine", { 0.05f, 0.04f, 0.03f });
    probe.set ("uTerm", { 0.3f, 0.3f, -0.9f, 0.01f });
    probe.set ("uLamps", { 0.0f, 0.0f, 0.0f, -1.0f });
    probe.set ("uSLBox", { 1.0f, 1.0f, 0.0f, 0.0f });
    probe.set ("uCamRel", { 0.0f, 2.6f, 0.0f });
    probe.set ("uCamR", { 1.0f, 0.0f, 0.0f });
    probe.set ("uCamU", { 0.0f, 1.0f, 0.0f });
    probe.setMatrix ("uViewProj", projection());
    probe.set ("uPxAng", { 2.0f * tanY / height });
    probe.set ("uTime", { 37.0f });
    std::vector<std::uint8_t> noise (256 * 256 * 4);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t> ((i * 2654435761u) >> 24);
    probe.texture ("uNoise", 2, 256, 256, 4, noise, true);
    probe.texture ("uHist", 10, 256, 32, 1, std::vector<std::uint8_t> (256 * 32, 200), false);
}

struct Load
{
    const char* name;
    const char* vertex;
    const char* fragment;
    std::function<int (ShaderProbe&)> setUp; // gives the vertex count when the mesh sets it, else 0
    int vertices;
    int instances;
    bool blended;
};

std::vector<float> rockInstances (int count)
{
    std::vector<float> v;
    for (int i = 0; i < count; ++i)
    {
        const float x = static_cast<float> ((i * 37) % 41 - 20), z = -5.0f - static_cast<float> ((i * 13) % 60);
        v.insert (v.end(), { x, -2.6f, z, 0.3f * static_cast<float> (i), 0.8f, 0.6f, 0.8f, static_cast<float> (i % 3) });
    }
    return v;
}

const std::vector<Load>& loads()
{
    static const std::vector<Load> list {
        { "sky", "quor/sky.vert", "quor/sky.frag",
          [] (ShaderProbe& p) {
              const auto& giant = quor::giantFrame();
              const auto& band = quor::milkyWayFrame();
              set3 (p, "uCamFwd", quor::skyDirection (quor::giantAzimuth(), 0.1));
              set3 (p, "uCamRight", { std::cos (quor::giantAzimuth()), 0.0, std::sin (quor::giantAzimuth()) });
              set3 (p, "uCamUp", { 0.0, 1.0, 0.0 });
              p.set ("uTanHalf", { tanX, tanY });
              set3 (p, "uJup", giant.toCentre);
              set3 (p, "uJupR", giant.right);
              set3 (p, "uJupU", giant.up);
              set3 (p, "uJupAxis", giant.axis);
              p.set ("uJupSin", { 0.16953284f });
              p.set ("uJupCos", { std::cos (std::asin (0.16953284f)) });
              p.set ("uRho", { std::asin (0.16953284f) });
              p.set ("uSep", { std::asin (0.16953284f) - 0.01f }); // the eclipse: every limb effect
              set3 (p, "uSun", giant.toCentre);
              p.set ("uSunUp", { 1.0f, 1.0f, 1.0f });
              p.set ("uDark", { 1.0f });
              p.set ("uAurora", { 1.0f });
              p.set ("uJupSunCol", { 1.0f, 1.0f, 1.0f });
              p.set ("uJupK", { 1.0f });
              set3 (p, "uBandH", band.along);
              set3 (p, "uBandT", band.climb);
              set3 (p, "uBandN", band.pole);
              p.set ("uMoon", { 0.0f, 0.2f, -0.98f, 0.004f, 0.1f, 0.15f, -0.98f, 0.005f }, 4);
              return 0;
          },
          3, 0, false },
        { "rock", "quor/rock.vert", "quor/rock.frag",
          [] (ShaderProbe& p) {
              std::vector<float> mesh;
              quor::buildRockMesh (mesh, true);
              p.stream (mesh, 6, { { 0, 3, 0 }, { 1, 3, 3 } }, 0);
              p.stream (rockInstances (300), 8, { { 6, 4, 0 }, { 7, 4, 4 } }, 1);
              return static_cast<int> (mesh.size() / 6);
          },
          0, 300, false },
        { "hardware", "quor/struct.vert", "quor/struct.frag",
          [] (ShaderProbe& p) {
              const auto meshes = quor::hardwareMeshes();
              p.stream (meshes[4], 11, { { 0, 3, 0 }, { 1, 3, 3 }, { 2, 3, 6 }, { 3, 1, 9 }, { 4, 1, 10 } }, 0);
              std::vector<float> instances;
              for (int i = 0; i < 12; ++i)
                  instances.insert (instances.end(), { static_cast<float> (i % 4) * 12.0f - 18.0f, -2.6f, -20.0f - 15.0f * static_cast<float> (i / 4), 0.5f * static_cast<float> (i), 1.0f, 0.0f, 0.0f, 0.1f * static_cast<float> (i) });
              p.stream (instances, 8, { { 6, 4, 0 }, { 7, 4, 4 } }, 1);
              return static_cast<int> (meshes[4].size() / 11);
          },
          0, 12, false },
        { "mesh", "quor/mesh.vert", "quor/mesh.frag",
          [] (ShaderProbe& p) {
              std::vector<float> mesh;
              quor::buildRockMesh (mesh, true); // a find's model of the same size
              p.stream (mesh, 6, { { 0, 3, 0 }, { 1, 3, 3 } }, 0);
              p.set ("uMeshAt", { 0.0f, -2.6f, -8.0f });
              p.set ("uMeshRot", { 3, 0, 0, 0, 3, 0, 0, 0, 3 });
              return static_cast<int> (mesh.size() / 6);
          },
          0, 0, false },
        { "post", "quor/post.vert", "quor/post.frag",
          [] (ShaderProbe& p) {
              p.texture ("uColour", 4, width, height, std::vector<float> (width * height * 4, 0.9f), true);
              p.texture ("uDash", 6, 2, 2, 4, std::vector<std::uint8_t> (16, 128), true);
              p.texture ("uDashDark", 11, 2, 2, 4, std::vector<std::uint8_t> (16, 64), true);
              p.set ("uSceneBox", { 0.0f, 0.0f, 1.0f, 1.0f });
              p.set ("uExpo", { 1.5f });
              p.set ("uDashOn", { 1.0f });
              p.set ("uDashMix", { 0.5f });
              p.set ("uDial", { 160.0f, 90.0f, 40.0f, 1.0f });
              p.set ("uStage", { static_cast<float> (width), static_cast<float> (height) });
              p.set ("uNeedle", { 0.0f, -1.0f });
              return 0;
          },
          3, 0, false },
        { "half-size bodies", "quor/post.vert", "quor/half.frag",
          [] (ShaderProbe& p) {
              p.texture ("uHalf", 4, width / 2, height / 2, std::vector<float> (width * height, 0.3f), true);
              return 0;
          },
          3, 0, true },
        { "plume", "quor/plume.vert", "quor/plume.frag",
          [] (ShaderProbe& p) {
              std::vector<float> vents;
              for (int i = 0; i < 8; ++i)
                  vents.insert (vents.end(), { static_cast<float> (i) * 60.0f - 210.0f, -20.0f, -400.0f, 0.0f, 250.0f, 0.5f, 0.1f * static_cast<float> (i), static_cast<float> (i), 0.5f, 0.0f, 0.0f, 0.0f });
              p.stream (vents, 12, { { 1, 4, 0 }, { 2, 4, 4 }, { 3, 4, 8 } }, 1);
              return 0;
          },
          1056, 8, true },
        { "plume's body", "quor/pvol.vert", "quor/pvol.frag",
          [] (ShaderProbe& p) {
              std::vector<float> hulls;
              for (int i = 0; i < 4; ++i)
                  hulls.insert (hulls.end(), { static_cast<float> (i) * 300.0f - 450.0f, -20.0f, -700.0f, 280.0f, 140.0f, 0.5f, static_cast<float> (i), 0.2f * static_cast<float> (i), 0.5f, 17.0f, 0.0f, 0.0f });
              p.stream (hulls, 12, { { 1, 4, 0 }, { 2, 4, 4 }, { 3, 4, 8 } }, 1);
              return 0;
          },
          60, 4, true },
        { "snow", "quor/snow.vert", "quor/snow.frag",
          [] (ShaderProbe& p) {
              p.setMatrix ("uProj", projection());
              p.set ("uRes", { static_cast<float> (width), static_cast<float> (height) });
              p.set ("uExpo", { 1.0f });
              p.set ("uSnow", { 1.0f });
              p.set ("uCount", { 6000.0f });
              p.set ("uSpeed", { 8.0f });
              p.set ("uSunV", { 0.3f, 0.3f, -0.9f });
              return 0;
          },
          6 * 6420, 0, true },
    };
    return list;
}

void program (benchmark::State& state, const Load& load)
{
    if (! haveScreen (state))
        return;
    const juce::ScopedJuceInitialiser_GUI framework;
    GlHost host;
    std::unique_ptr<ShaderProbe> probe, post;
    int vertices = load.vertices;
    bool built = false;
    host.runOnGlThread ([&] {
        probe = std::make_unique<ShaderProbe> (load.vertex, load.fragment, kestrune::testing::quorAttributes());
        post = std::make_unique<ShaderProbe> ("quor/post.vert", "quor/post.frag", kestrune::testing::quorAttributes());
        built = probe->built() && post->built();
        daylight (*probe);
        if (const int meshVertices = load.setUp (*probe); meshVertices > 0)
            vertices = meshVertices;
        loads()[4].setUp (*post);
        // The first draws compile the GL's shader variants; they are not timed.
        ShaderProbe::Options options;
        options.premultipliedBlend = load.blended;
        probe->draw (width, height, vertices, load.instances, options);
        post->draw (width, height, 3);
    });
    if (! built)
    {
        state.SkipWithError ((std::string (load.name) + " did not build: " + probe->error()).c_str());
        for (auto _ : state)
        {
        }
        return;
    }
    double gpuMs = 0.0, postMs = 0.0;
    for (auto _ : state)
    {
        host.runOnGlThread ([&] {
            ShaderProbe::Options options;
            options.premultipliedBlend = load.blended;
            probe->draw (width, height, vertices, load.instances, options);
            gpuMs += static_cast<double> (probe->lastGpuNanoseconds()) * 1e-6;
            post->draw (width, height, 3);
            postMs += static_cast<double> (post->lastGpuNanoseconds()) * 1e-6;
        });
    }
    host.runOnGlThread ([&] {
        probe.reset();
        post.reset();
    });
    const auto n = static_cast<double> (state.iterations());
    state.counters["gpu_ms"] = gpuMs / n;
    state.counters["vs_post"] = gpuMs / std::max (postMs, 1e-9);
}

void frameAtDesignSize (benchmark::State& state)
{
    if (! haveScreen (state))
        return;
    const juce::ScopedJuceInitialiser_GUI framework;
    GlHost host;
    quor::QuorDrive drive { quor::Art {} };
    bool built = false;
    host.runOnGlThread (
        [&] {
            built = drive.buildGl();
            drive.setDriveKnob (0.6);
            for (int i = 0; built && i < 2; ++i)
            {
                drive.advance (1.0 / 60.0);
                drive.render (1672, 941, 0, 0, 0, 1.0f);
            }
            glFinish();
        },
        180000);
    if (! built)
    {
        state.SkipWithError (("the world did not build: " + drive.glError()).c_str());
        for (auto _ : state)
        {
        }
        return;
    }
    double ms = 0.0;
    for (auto _ : state)
    {
        host.runOnGlThread (
            [&] {
                const auto start = Clock::now();
                drive.advance (1.0 / 60.0);
                drive.render (1672, 941, 0, 0, 0, 1.0f);
                glFinish();
                ms += std::chrono::duration<double, std::milli> (Clock::now() - start).count();
            },
            180000);
    }
    host.runOnGlThread ([&] { drive.releaseGl(); });
    state.counters["ms"] = ms / static_cast<double> (state.iterations());
}

const bool registered = [] {
    for (const auto& load : loads())
        benchmark::RegisterBenchmark ((std::string ("program/") + load.name).c_str(), [&load] (benchmark::State& state) { program (state, load); })
            ->Unit (benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark ("frame1672x941", frameAtDesignSize)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (kestrune::bench::smokeRun() ? 1 : 3);
    return true;
}();
} // namespace
