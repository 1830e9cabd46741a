#pragma once

// Times a paint into an image against a flat fill of the same image, both in every iteration, so
// the ratio "vs_fill" survives a noisy machine. Reports "ms" per paint and the ratio; returns the
// mean paint in ms for further counters.

#include <benchmark/benchmark.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <chrono>

namespace kestrune::bench
{
template <typename Paint>
double paintAgainstFill (benchmark::State& state, juce::Image& image, Paint&& paint)
{
    using Clock = std::chrono::steady_clock;
    const auto msSince = [] (Clock::time_point start) {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    };
    double paintMs = 0.0, fillMs = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        {
            juce::Graphics g (image);
            paint (g);
        }
        paintMs += msSince (start);
        start = Clock::now();
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff050509u));
        }
        fillMs += msSince (start);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    const auto n = static_cast<double> (std::max<benchmark::IterationCount> (state.iterations(), 1));
    state.counters["ms"] = paintMs / n;
    state.counters["vs_fill"] = paintMs / std::max (fillMs, 1e-9);
    return paintMs / n;
}
} // namespace kestrune::bench
