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

#include "../support/SceneGlCases.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using kestruneamp::quor::Art;
using kestruneamp::quor::QuorDrive;

// Runs the case on the world in a GL host, driving in gear 2 by day, its first frames (which
// compile the GL's shader variants) drawn.
template <typename Case>
void onDrivingWorld (benchmark::State& state, Case&& run)
{
    kestrune::bench::onStartedScene (
        state, "world",
        [] {
            auto drive = std::make_unique<QuorDrive> (Art {});
            drive->setDriveKnob (1.0);
            return drive;
        },
        [] (QuorDrive& drive) { return kestrune::bench::buildInGear (drive, 2, 10); },
        run);
}

void build (benchmark::State& state)
{
    if (! kestrune::bench::haveScreen (state))
        return;
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::GlHost host;
    QuorDrive drive { Art {} };
    drive.ensureWorld();
    kestrune::bench::timeSceneBuild (state, host, drive, "world");
}

void frame320x180 (benchmark::State& state)
{
    onDrivingWorld (state, [&] (auto& host, QuorDrive& drive) { kestrune::bench::timeSceneFrame (state, host, drive); });
}

void renderCpuSide (benchmark::State& state)
{
    onDrivingWorld (state, [&] (auto& host, QuorDrive& drive) { kestrune::bench::timeSceneRenders (state, host, drive, [] {}); });
}

void allocationsInFrames (benchmark::State& state)
{
#if KESTRUNE_COUNT_ALLOCATIONS
    onDrivingWorld (state, [&] (auto& host, QuorDrive& drive) {
        kestrune::bench::countSceneAllocations (state, host, drive, 4, [&drive] (int) { drive.advance (kestrune::bench::sceneFrameSeconds); });
    });
#else
    kestrune::bench::countSceneAllocations (state);
#endif
}

[[maybe_unused]] const bool registered = kestrune::bench::registerSceneGlCases (build, frame320x180, renderCpuSide, allocationsInFrames);
} // namespace
