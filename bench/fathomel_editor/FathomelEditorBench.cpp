// What edition C's editor costs the message thread: a repaint of the whole face in the opening
// window of 1024 × 576 from a warm picture cache, software renderer (aim: frame_share at most 0.25
// of a 30 Hz frame), raced against a flat fill; first_paint_ms is the cold first paint that builds
// the picture cache. The sea behind the glass is not drawn here: the GL context draws it.
#include "../support/FrameShare.h"
#include "../support/PaintAgainstFill.h"
#include "FathomelFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

void facePaint (benchmark::State& state)
{
    kestrune::bench::ScopedHome home { "fathomel-editor-bench" };
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::fathomel::EditorRig rig;
    auto& editor = *rig;
    juce::Image window (juce::Image::ARGB, 1024, 576, true, juce::SoftwareImageType());
    const auto paint = [&editor] (juce::Graphics& g) { editor.paintEntireComponent (g, false); };
    const auto first = Clock::now();
    {
        juce::Graphics g (window);
        paint (g); // builds the picture cache
    }
    state.counters["first_paint_ms"] = std::chrono::duration<double, std::milli> (Clock::now() - first).count();
    const auto ms = kestrune::bench::paintAgainstFill (state, window, paint);
    state.counters["frame_share"] = ms / kestrune::bench::frameMs;
}
} // namespace

BENCHMARK (facePaint)->Unit (benchmark::kMillisecond);
