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

#include "../support/SceneGlCases.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using namespace juce::gl;
using kestrune::bench::threadCpuMs;
using kestruneamp::fathomel::FathomelDrive;
using kestruneamp::fathomel::FathomelGl;
using kestruneamp::fathomel::placedKindCount;

// Runs the case on the sea floor in a GL host, the craft cruising in gear 3, its first frames
// (which compile the GL's shader variants) drawn.
template <typename Case>
void onCruisingSea (benchmark::State& state, Case&& run)
{
    kestrune::bench::onStartedScene (
        state, "sea floor", [] { return std::make_unique<FathomelDrive>(); },
        [] (FathomelDrive& drive) { return kestrune::bench::buildInGear (drive, 3, 30); },
        run);
}

// The frame's cell and floor lists, as a render makes them after the view.
void listFrame (FathomelGl& gl)
{
    for (int kind = 0; kind < placedKindCount; ++kind)
        gl.listCells (kind);
    gl.buildFloorLists();
}

void build (benchmark::State& state)
{
    if (! kestrune::bench::haveScreen (state))
        return;
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::GlHost host;
    FathomelDrive drive;
    kestrune::bench::timeSceneBuild (state, host, drive, "sea floor");
}

void frame320x180 (benchmark::State& state)
{
    onCruisingSea (state, [&] (auto& host, FathomelDrive& drive) { kestrune::bench::timeSceneFrame (state, host, drive); });
}

void renderCpuSide (benchmark::State& state)
{
    onCruisingSea (state, [&] (auto& host, FathomelDrive& drive) {
        std::vector<double> lists;
        kestrune::bench::timeSceneRenders (state, host, drive, [&] {
            // The lists' part alone, again at the same place (the windows are still).
            auto& gl = drive.renderer();
            const double cpu = threadCpuMs();
            gl.frameView (320, 180);
            listFrame (gl);
            lists.push_back (threadCpuMs() - cpu);
        });
        std::sort (lists.begin(), lists.end());
        state.counters["lists_ms"] = lists[lists.size() / 2];
    });
}

void allocationsInFrames (benchmark::State& state)
{
#if KESTRUNE_COUNT_ALLOCATIONS
    onCruisingSea (state, [&] (auto& host, FathomelDrive& drive) {
        std::int64_t scene = 0;
        auto& gl = drive.renderer();
        // Jobs of 30 frames: llvmpipe takes tens of milliseconds a frame, and a job must end well
        // within the host's wait.
        kestrune::bench::countSceneAllocations (state, host, drive, 10, [&] (int frame) {
            kestrune::testing::ScopedAllocationCounter counter;
            drive.advance (kestrune::bench::sceneFrameSeconds);
            gl.frameView (320, 180);
            gl.moveJellies();
            listFrame (gl);
            const auto sprite = gl.visitorSprite (true);
            std::array<FathomelGl::Glow, 2> glows;
            if (sprite.shown && ! gl.sprites.cells.empty())
                for (const auto& lamp : gl.sprites.cells.front())
                    gl.lampGlows (sprite, lamp, 1.0, glows);
            const GLuint program = gl.programs[FathomelGl::floorProgram];
            glUseProgram (program);
            glUniform1f (glGetUniformLocation (program, "uTime"), static_cast<float> (frame));
            glUseProgram (0);
            scene += counter.count();
        });
        state.counters["scene"] = static_cast<double> (scene);
        if (scene != 0 && kestrune::testing::allocationCountingWorks())
            state.SkipWithError ("the sea floor's own frame work allocated");
    });
#else
    kestrune::bench::countSceneAllocations (state);
#endif
}

[[maybe_unused]] const bool registered = kestrune::bench::registerSceneGlCases (build, frame320x180, renderCpuSide, allocationsInFrames);
} // namespace
