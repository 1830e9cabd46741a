// How long the software landscape takes for one frame on the message thread (one core), with the
// camera moving: the aim is at most 4 ms at 200 and 262 rows, what edition D's glass (525 face
// units high) gives at render scale 0.5. The 524 and 940 rows of D's and of C's and B's glass at
// scale 1.0 are reported too; there the load judgement steps the scale down.
//
// The reference is a flat fill of an image of the frame's size, the least it costs to touch every
// pixel of the picture once. Counters: ms per frame and vs_fill, the frame over the fill.
#include "windscreen/SoftwareView.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

void softwareFrame (benchmark::State& state)
{
    kestruneamp::tallowby::SoftwareView view;
    kestruneamp::tallowby::SoftwareInputs inputs;
    inputs.height = static_cast<int> (state.range (0));
    inputs.width = inputs.height * 3;
    inputs.gear = 3;
    inputs.steer = 0.3f;
    inputs.look = 3;
    view.draw (false, inputs); // makes the world

    juce::Image fill (juce::Image::ARGB, view.columns(), view.rows(), false);
    double frameMs = 0.0, fillMs = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        view.draw (true, inputs);
        frameMs += msSince (start);
        start = Clock::now();
        fill.clear (fill.getBounds(), juce::Colour (0xff102030u));
        fillMs += msSince (start);
        benchmark::DoNotOptimize (view.image().getPixelAt (0, 0));
        benchmark::DoNotOptimize (fill.getPixelAt (0, 0));
    }
    const auto n = static_cast<double> (std::max<benchmark::IterationCount> (state.iterations(), 1));
    state.counters["ms"] = frameMs / n;
    state.counters["vs_fill"] = frameMs / std::max (fillMs, 1e-9);
    state.counters["columns"] = view.columns();
}
} // namespace

BENCHMARK (softwareFrame)->Arg (200)->Arg (262)->Arg (524)->Arg (940)->Unit (benchmark::kMillisecond);
