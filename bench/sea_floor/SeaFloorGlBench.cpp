// Edition C's sea floor on the GL at hand (under the test command: Mesa's llvmpipe on a virtual
// screen, drawing on the CPU), the craft cruising in gear 3.
//
// Cases and counters:
// - build: the whole GL build (programs, textures, meshes) and its release; ms.
// - frame320x180: one frame at 320 x 180 with the travel's advance, waited for with glFinish; ms,
//   and vs_clear, the frame over clearing a frame buffer of that size and waiting for it.
// - renderCpuSide: the calling thread's CPU time of one render call (the frame's lists, uniforms,
//   uploads and draw calls issued), the GPU's work waited for outside it; median_ms, p999_ms,
//   worst_ms. On llvmpipe the driver shades the vertices on the calling thread inside the draw
//   calls, so this includes that; run with GALLIUM_NOOP=1 (Mesa's driver that discards the drawing)
//   to see the scene's side alone. lists_ms: the view, cell and floor lists alone.
// - allocationsInFrames: 300 frames after a warm-up with counters inside the GL job (30 in the
//   suite's smoke run, which also builds once and times one render set). scene: the
//   scene's own per-frame work (the advance, the view, jellies, cell and floor lists, the visitor,
//   every uniform set by name); it fails when that allocates. render_per_frame: everything a render
//   allocates on the thread, the driver's draw calls included (llvmpipe allocates inside its draws).
#include "editions/c/scene/FathomelDrive.h"

#include "../support/GlScreen.h"
#include "../support/SceneFrameClock.h"
#include "../support/SmokeRun.h"
#include "GlHost.h"

#if KESTRUNE_COUNT_ALLOCATIONS
#include "AllocationCounter.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace
{
using namespace juce::gl;
using kestrune::bench::haveScreen;
using kestrune::bench::msSince;
using kestrune::bench::threadCpuMs;
using kestruneamp::fathomel::FathomelDrive;
using Clock = std::chrono::steady_clock;

// The drive built in the host's context and cruising in gear 3, its first frames (which compile
// the GL's shader variants) drawn.
bool startCruise (kestrune::testing::GlHost& host, FathomelDrive& drive, benchmark::State& state)
{
    bool built = false;
    host.runOnGlThread ([&] {
        built = drive.buildGl();
        drive.setGear (3);
        for (int i = 0; built && i < 30; ++i)
        {
            drive.advance (kestrune::bench::sceneFrameSeconds);
            drive.render (320, 180, 0, 0, 0, 1.0f);
        }
        glFinish();
    });
    if (! built)
    {
        state.SkipWithError (("the sea floor did not build: " + drive.glError()).c_str());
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
    FathomelDrive drive;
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
        });
    }
    if (! built)
        state.SkipWithError (("the sea floor did not build: " + drive.glError()).c_str());
    state.counters["ms"] = ms / static_cast<double> (state.iterations());
}

void frame320x180 (benchmark::State& state)
{
    if (! haveScreen (state))
        return;
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::GlHost host;
    FathomelDrive drive;
    if (! startCruise (host, drive, state))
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
        });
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
    FathomelDrive drive;
    if (! startCruise (host, drive, state))
        return;
    std::vector<double> renders, lists;
    double wall = 0.0;
    bool ran = true;
    for (auto _ : state)
    {
        ran = host.runOnGlThread ([&] {
            for (int i = 0; i < 12; ++i)
            {
                drive.advance (kestrune::bench::sceneFrameSeconds);
                const auto start = Clock::now();
                double cpu = threadCpuMs();
                drive.render (320, 180, 0, 0, 0, 1.0f);
                renders.push_back (threadCpuMs() - cpu);
                wall += msSince (start);
                glFinish();

                // The lists' part alone, again at the same place (the windows are still).
                auto& gl = drive.renderer();
                cpu = threadCpuMs();
                gl.frameView (320, 180);
                for (int kind = 0; kind < kestruneamp::fathomel::placedKindCount; ++kind)
                    gl.listCells (kind);
                gl.buildFloorLists();
                lists.push_back (threadCpuMs() - cpu);
            }
        },
                                  120000)
              && ran;
    }
    host.runOnGlThread ([&] { drive.releaseGl(); }, 120000);
    if (! ran)
        std::abort(); // a job still running would outlive the drive
    kestrune::bench::reportFrames (state, renders, wall);
    std::sort (lists.begin(), lists.end());
    state.counters["lists_ms"] = lists[lists.size() / 2];
}

void allocationsInFrames (benchmark::State& state)
{
#if KESTRUNE_COUNT_ALLOCATIONS
    if (! haveScreen (state))
        return;
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::GlHost host;
    FathomelDrive drive;
    if (! startCruise (host, drive, state))
        return;
    std::int64_t scene = 0, render = 0;
    int frames = 0;
    bool ran = true;
    for (auto _ : state)
    {
        // Jobs of 30 frames: llvmpipe takes tens of milliseconds a frame, and a job must end well
        // within the host's wait.
        for (int job = 0, jobs = kestrune::bench::smokeRun() ? 1 : 10; job < jobs; ++job)
            ran = host.runOnGlThread ([&] {
                auto& gl = drive.renderer();
                for (int i = 0; i < 30; ++i, ++frames)
                {
                    {
                        kestrune::testing::ScopedAllocationCounter counter;
                        drive.advance (kestrune::bench::sceneFrameSeconds);
                        gl.frameView (320, 180);
                        gl.moveJellies();
                        for (int kind = 0; kind < kestruneamp::fathomel::placedKindCount; ++kind)
                            gl.listCells (kind);
                        gl.buildFloorLists();
                        const auto sprite = gl.visitorSprite (true);
                        std::array<kestruneamp::fathomel::FathomelGl::Glow, 2> glows;
                        if (sprite.shown && ! gl.sprites.cells.empty())
                            for (const auto& lamp : gl.sprites.cells.front())
                                gl.lampGlows (sprite, lamp, 1.0, glows);
                        const GLuint program = gl.programs[kestruneamp::fathomel::FathomelGl::floorProgram];
                        glUseProgram (program);
                        glUniform1f (glGetUniformLocation (program, "uTime"), static_cast<float> (i));
                        glUseProgram (0);
                        scene += counter.count();
                    }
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
    state.counters["scene"] = static_cast<double> (scene);
    state.counters["render_per_frame"] = static_cast<double> (render) / std::max (frames, 1);
    if (scene != 0 && kestrune::testing::allocationCountingWorks())
        state.SkipWithError ("the sea floor's own frame work allocated");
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
