// One frame of the walker's renderer at 320 x 180 on the GL at hand (under the test command: Mesa's
// llvmpipe on a virtual screen, drawing on the CPU), the walker walking, each frame waited for with
// glFinish. The reference is clearing a frame buffer of the same size and waiting for it.
//
// Counters: ms (per frame), vs_clear (the frame over the clear).
#include "editions/d/walker/WalkerDrive.h"

#include "../support/SceneGlCases.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using kestruneamp::cindral::WalkerDrive;

void frame320x180 (benchmark::State& state)
{
    kestrune::bench::onStartedScene (
        state, "walker", [] { return std::make_unique<WalkerDrive>(); },
        [] (WalkerDrive& drive) {
            const bool built = drive.buildGl();
            drive.pose (2, false);
            // The first frames compile the GL's shader variants; they are not timed.
            for (int i = 0; built && i < 3; ++i)
                drive.render (320, 180, 0, 0, 0, 1.0f);
            return built;
        },
        [&] (auto& host, WalkerDrive& drive) { kestrune::bench::timeSceneFrame (state, host, drive); });
}
} // namespace

BENCHMARK (frame320x180)->Unit (benchmark::kMillisecond)->UseRealTime();
