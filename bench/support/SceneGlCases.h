#pragma once

// The cases the GL scene benchmarks share, over a scene drive (edition B's world, edition C's sea
// floor, edition D's walker) in the context of a GL host, at 320 x 180: starting the drive, its
// whole GL build, one frame against clearing a frame buffer of that size, the CPU side of a render
// and the allocations of frames. Each takes the host and the drive the case made, waits for every
// GL job as long as llvmpipe's frames of tens of milliseconds need, and releases the drive's GL
// objects when it is done.
#include "GlHost.h"
#include "GlScreen.h"
#include "SceneFrameClock.h"
#include "SmokeRun.h"

#if KESTRUNE_COUNT_ALLOCATIONS
#include "AllocationCounter.h"
#endif

#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::bench
{
inline constexpr int sceneJobWaitMs = 120000;

// One frame of the drive at 320 x 180 after its step.
template <typename Drive>
void driveSceneFrame (Drive& drive)
{
    drive.advance (sceneFrameSeconds);
    drive.render (320, 180, 0, 0, 0, 1.0f);
}

// Builds the drive, sets it in the gear and draws its first frames with their steps; whether it
// built. GL thread: a start for startScene.
template <typename Drive>
bool buildInGear (Drive& drive, int gear, int firstFrames)
{
    const bool built = drive.buildGl();
    drive.setGear (gear);
    for (int i = 0; built && i < firstFrames; ++i)
        driveSceneFrame (drive);
    return built;
}

// Runs `start` on the GL thread, which builds the drive, sets it going and draws its first frames
// (which compile the GL's shader variants), returning whether it built; when it did not, the case
// is skipped with "the <scene> did not build: " and the drive's GL error.
template <typename Drive, typename Start>
bool startScene (benchmark::State& state, kestrune::testing::GlHost& host, Drive& drive, const char* scene, Start&& start)
{
    bool built = false;
    host.runOnGlThread ([&] {
        built = start();
        juce::gl::glFinish();
    },
                        sceneJobWaitMs);
    if (! built)
    {
        state.SkipWithError (("the " + std::string (scene) + " did not build: " + drive.glError()).c_str());
        for (auto _ : state)
        {
        }
    }
    return built;
}

// Runs a case on a drive in a GL host of its own, the framework up: `make` makes the drive (a
// unique pointer, once the host is there), `start (drive)` starts it on the GL thread (as
// startScene's) and `run (host, drive)` is the case. Without a screen, or when the drive does not
// build, the case is skipped.
template <typename Make, typename Start, typename Case>
void onStartedScene (benchmark::State& state, const char* scene, Make&& make, Start&& start, Case&& run)
{
    if (! haveScreen (state))
        return;
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::GlHost host;
    const auto drive = make();
    if (startScene (state, host, *drive, scene, [&] { return start (*drive); }))
        run (host, *drive);
}

// build: the whole GL build and its release, each iteration; ms.
template <typename Drive>
void timeSceneBuild (benchmark::State& state, kestrune::testing::GlHost& host, Drive& drive, const char* scene)
{
    double ms = 0.0;
    bool built = true;
    for (auto _ : state)
    {
        host.runOnGlThread ([&] {
            const auto start = std::chrono::steady_clock::now();
            built = drive.buildGl() && built;
            juce::gl::glFinish();
            ms += msSince (start);
            drive.releaseGl();
        },
                            sceneJobWaitMs);
    }
    if (! built)
        state.SkipWithError (("the " + std::string (scene) + " did not build: " + drive.glError()).c_str());
    state.counters["ms"] = ms / static_cast<double> (state.iterations());
}

// frame320x180: one frame with the drive's step, waited for with glFinish; ms, and vs_clear, the
// frame over clearing a frame buffer of that size and waiting for it.
template <typename Drive>
void timeSceneFrame (benchmark::State& state, kestrune::testing::GlHost& host, Drive& drive)
{
    ClearTarget clear;
    host.runOnGlThread ([&] { clear.make (320, 180); });
    double frameMs = 0.0, clearMs = 0.0;
    for (auto _ : state)
    {
        host.runOnGlThread ([&] {
            const auto start = std::chrono::steady_clock::now();
            driveSceneFrame (drive);
            juce::gl::glFinish();
            frameMs += msSince (start);

            clearMs += clear.timeClear();
        },
                            sceneJobWaitMs);
    }
    host.runOnGlThread ([&] {
        drive.releaseGl();
        clear.release();
    });
    state.counters["ms"] = frameMs / static_cast<double> (state.iterations());
    state.counters["vs_clear"] = frameMs / std::max (clearMs, 1e-9);
}

// renderCpuSide: the calling thread's CPU time of each render call of 12 frames an iteration, the
// GPU's work waited for outside it (reportFrames' counters); `afterFrame` runs on the GL thread
// after each frame, for a scene's own further measures.
template <typename Drive, typename AfterFrame>
void timeSceneRenders (benchmark::State& state, kestrune::testing::GlHost& host, Drive& drive, AfterFrame&& afterFrame)
{
    std::vector<double> renders;
    double wall = 0.0;
    bool ran = true;
    for (auto _ : state)
    {
        ran = host.runOnGlThread ([&] {
            for (int i = 0; i < 12; ++i)
            {
                drive.advance (sceneFrameSeconds);
                const auto start = std::chrono::steady_clock::now();
                const double cpu = threadCpuMs();
                drive.render (320, 180, 0, 0, 0, 1.0f);
                renders.push_back (threadCpuMs() - cpu);
                wall += msSince (start);
                juce::gl::glFinish();
                afterFrame();
            }
        },
                                  sceneJobWaitMs)
              && ran;
    }
    host.runOnGlThread ([&] { drive.releaseGl(); }, sceneJobWaitMs);
    if (! ran)
        std::abort(); // a job still running would outlive the drive
    reportFrames (state, renders, wall);
}

#if KESTRUNE_COUNT_ALLOCATIONS
// allocationsInFrames: jobs of 30 frames (one in the smoke run), each frame's step and then its
// render, whose allocations on the thread are counted (the driver's draw calls included: llvmpipe
// allocates inside its draws); render_per_frame. `step (frame)` makes a frame's step on the GL
// thread, where a scene may count its own work's allocations.
template <typename Drive, typename Step>
void countSceneAllocations (benchmark::State& state, kestrune::testing::GlHost& host, Drive& drive, int jobs, Step&& step)
{
    std::int64_t render = 0;
    int frames = 0;
    bool ran = true;
    for (auto _ : state)
    {
        for (int job = 0, count = smokeRun() ? 1 : jobs; job < count; ++job)
            ran = host.runOnGlThread ([&] {
                for (int i = 0; i < 30; ++i, ++frames)
                {
                    step (i);
                    kestrune::testing::ScopedAllocationCounter counter;
                    drive.render (320, 180, 0, 0, 0, 1.0f);
                    render += counter.count();
                }
                juce::gl::glFinish();
            },
                                      sceneJobWaitMs)
                  && ran;
    }
    host.runOnGlThread ([&] { drive.releaseGl(); }, sceneJobWaitMs);
    if (! ran)
        std::abort(); // a job still running would outlive the drive
    state.counters["render_per_frame"] = static_cast<double> (render) / std::max (frames, 1);
}
#else
// allocationsInFrames without the tests' allocation counter: skipped.
inline void countSceneAllocations (benchmark::State& state)
{
    state.SkipWithError ("allocation counting needs the tests' support library");
    for (auto _ : state)
    {
    }
}
#endif

// Registers a scene's four cases under the names the GL scene benchmarks share, each with the
// iterations it needs (the smoke run's one for the long ones); called by a static's initialiser.
inline bool registerSceneGlCases (void (*build) (benchmark::State&), void (*frame320x180) (benchmark::State&), void (*renderCpuSide) (benchmark::State&),
                                  void (*allocationsInFrames) (benchmark::State&))
{
    benchmark::RegisterBenchmark ("build", build)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (smokeRun() ? 1 : 3);
    benchmark::RegisterBenchmark ("frame320x180", frame320x180)->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark ("renderCpuSide", renderCpuSide)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (smokeRun() ? 1 : 5);
    benchmark::RegisterBenchmark ("allocationsInFrames", allocationsInFrames)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
    return true;
}
} // namespace kestrune::bench
