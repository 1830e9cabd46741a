// How much of a 30 Hz frame one full repaint of edition A's editor window takes: the whole window
// at 1230 × 712 (its opening size on a large display) and at twice that (a 2× display), painted by
// the software renderer into an image, every child included. The reference is a flat fill of the
// same image, the least a repaint of that many pixels can cost.
//
// Counters: ms per paint and frame_share (the paint's share of a 33.3 ms frame; aim: at most
// 8 ms, a quarter of the frame, once the faceplate is built).
#include "../support/EditorWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
constexpr double frameMs = 1000.0 / 30.0;

kestrune::bench::EditorWindow& window()
{
    static kestrune::bench::EditorWindow shared ("editor-paint");
    return shared;
}

// Times one paint per iteration into an image of the window's size times the case's scale, and
// reports the mean in ms and as a share of a 30 Hz frame.
template <typename Paint>
void timePaints (benchmark::State& state, Paint&& paint)
{
    const auto scale = static_cast<float> (state.range (0));
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1230 * scale), juce::roundToInt (712 * scale), true,
                       juce::SoftwareImageType());
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        juce::Graphics g (image);
        paint (g, scale);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    const double ms = 1000.0 * seconds / static_cast<double> (state.iterations());
    state.counters["ms"] = ms;
    state.counters["frame_share"] = ms / frameMs;
}

void editorPaint (benchmark::State& state)
{
    auto& editor = *window().editor;
    timePaints (state, [&editor] (juce::Graphics& g, float scale) {
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, true);
    });
}

void flatFill (benchmark::State& state)
{
    timePaints (state, [] (juce::Graphics& g, float) { g.fillAll (juce::Colour (0xff08080du)); });
}
} // namespace

BENCHMARK (editorPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (flatFill)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
