// Edition B's world on the GL at hand (under the test command: Mesa's llvmpipe on a virtual screen,
// drawing on the CPU), the rover driving in gear 2 by day.
//
// Cases and counters:
// - build: the whole GL build (programs, textures, shadow maps, grids, meshes, warm-up frame) and
//   its release; ms.
// - frame320x180: one frame at 320 x 180 with the drive's step, waited for with glFinish; ms, and
//   vs_clear, the frame over clearing a frame buffer of that size and waiting for it.
// - renderCpuSide: the calling thread's CPU time of one render call (the scene frame's building and
//   hand-over, the cascades' fits, uniforms, uploads and draw calls issued), the GPU's work waited
//   for outside it; median_ms, p999_ms, worst_ms. On llvmpipe the driver shades the vertices on the
//   calling thread inside the draw calls, so this includes that; run with GALLIUM_NOOP=1 (Mesa's
//   driver that discards the drawing) to see the world's side alone, which is to stay under 1 ms.
// - allocationsInFrames: 120 frames after a warm-up (30 in the suite's smoke run, which also builds
//   once and times one render set), everything a render allocates on the thread
//   per frame (the driver's draw calls included: llvmpipe allocates inside its draws; with
//   GALLIUM_NOOP=1 it is the world's side alone).
#include "editions/b/world/QuorDrive.h"

#include "../support/GlScreen.h"
#include "../support/SceneFrameClock.h"
#include "../support/SmokeRun.h"
#include "GlHost.h"

#if KESTRUNE_COUNT_ALLOCATIONS
#include "AllocationCounter.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace
{
using namespace juce::gl;
using kestrune::bench::haveScreen;
using kestrune::bench::msSince;
using kestrune::bench::threadCpuMs;
using kestruneamp::quor::Art;
using kestruneamp::quor::QuorDrive;
using Clock = std::chrono::steady_clock;

// The drive built in the host's context and driving in gear 2 by day, its first frames (which
// compile the GL's shader variants) drawn.
bool startDrive (kestrune::testing::GlHost& host, QuorDrive& drive, benchmark::State& state)
{
    bool built = false;
    drive.setDriveKnob (1.0);
    host.runOnGlThread ([&] {
        built = drive.buildGl();
        drive.setGear (2);
        for (int i = 0; built && i < 10; ++i)
        {
            drive.advance (kestrune::bench::sceneFrameSeconds);
            drive.render (320, 180, 0, 0, 0, 1.0f);
        }
        glFinish();
    },
                        120000);
    if (! built)
    {
        state.SkipWithError (("the world did not build: " + drive.glError()).c_str());
        for (auto _ : state)
        {
        }
    }
    return built;
}

void build (benchmark::State& state)
{
    if (! haveScreen (state))
        return;
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::GlHost host;
    QuorDrive drive { Art {} };
    drive.ensureWorld();
    double ms = 0.0;
    bool built = true;
    for (auto _ : state)
    {
        host.runOnGlThread ([&] {
            const auto start = Clock::now();
            built = drive.buildGl() && built;
            glFinish();
            ms += msSince (start);
            drive.releaseGl();
        },
                            120000);
    }
    if (! built)
        state.SkipWithError (("the world did not build: " + drive.glError()).c_str());
    state.counters["ms"] = ms / static_cast<double> (state.iterations());
}

void frame320x180 (benchmark::State& state)
{
    if (! haveScreen (state))
        return;
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::GlHost host;
    QuorDrive drive { Art {} };
    if (! startDrive (host, drive, state))
        return;
    kestrune::bench::ClearTarget clear;
    host.runOnGlThread ([&] { clear.make (320, 180); });
    double frameMs = 0.0, clearMs = 0.0;
    for (auto _ : state)
    {
        host.runOnGlThread ([&] {
            const auto start = Clock::now();
            drive.advance (kestrune::bench::sceneFrameSeconds);
            drive.render (320, 180, 0, 0, 0, 1.0f);
            glFinish();
            frameMs += msSince (start);

            clearMs += clear.timeClear();
        },
                            120000);
    }
    host.runOnGlThread ([&] {
        drive.releaseGl();
        clear.release();
    });
    state.counters["ms"] = frameMs / static_cast<double> (state.iterations());
    state.counters["vs_clear"] = frameMs / std::max (clearMs, 1e-9);
}

void renderCpuSide (benchmark::State& state)
{
    if (! haveScreen (state))
        return;
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::GlHost host;
    QuorDrive drive { Art {} };
    if (! startDrive (host, drive, state))
        return;
    std::vector<double> renders;
    double wall = 0.0;
    bool ran = true;
    for (auto _ : state)
    {
        ran = host.runOnGlThread ([&] {
            for (int i = 0; i < 12; ++i)
            {
                drive.advance (kestrune::bench::sceneFrameSeconds);
                const auto start = Clock::now();
                const double cpu = threadCpuMs();
                drive.render (320, 180, 0, 0, 0, 1.0f);
                renders.push_back (threadCpuMs() - cpu);
                wall += msSince (start);
                glFinish();
            }
        },
                                  120000)
              && ran;
    }
    host.runOnGlThread ([&] { drive.releaseGl(); }, 120000);
    if (! ran)
        std::abort(); // a job still running would outlive the drive
    kestrune::bench::reportFrames (state, renders, wall);
}

void allocationsInFrames (benchmark::State& state)
{
#if KESTRUNE_COUNT_ALLOCATIONS
    if (! haveScreen (state))
        return;
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::GlHost host;
    QuorDrive drive { Art {} };
    if (! startDrive (host, drive, state))
        return;
    std::int64_t render = 0;
    int frames = 0;
    bool ran = true;
    for (auto _ : state)
    {
        for (int job = 0, jobs = kestrune::bench::smokeRun() ? 1 : 4; job < jobs; ++job)
            ran = host.runOnGlThread ([&] {
                for (int i = 0; i < 30; ++i, ++frames)
                {
                    drive.advance (kestrune::bench::sceneFrameSeconds);
                    kestrune::testing::ScopedAllocationCounter counter;
                    drive.render (320, 180, 0, 0, 0, 1.0f);
                    render += counter.count();
                }
                glFinish();
            },
                                      120000)
                  && ran;
    }
    host.runOnGlThread ([&] { drive.releaseGl(); }, 120000);
    if (! ran)
        std::abort(); // a job still running would outlive the drive
    state.counters["render_per_frame"] = static_cast<double> (render) / std::max (frames, 1);
#else
    state.SkipWithError ("allocation counting needs the tests' support library");
    for (auto _ : state)
    {
    }
#endif
}
} // namespace

BENCHMARK (build)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (kestrune::bench::smokeRun() ? 1 : 3);
BENCHMARK (frame320x180)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (renderCpuSide)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (kestrune::bench::smokeRun() ? 1 : 5);
BENCHMARK (allocationsInFrames)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
