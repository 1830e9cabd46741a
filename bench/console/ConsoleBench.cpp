// What the console editor costs the message thread while the player plays (edition D's console
// over its line-up, the plain rows, a flat picture; software renderer):
// - the status tick, 4 times a second, with its change checks (aim: core_percent_at_4Hz at most
//   0.5), raced against the processor's whole 30 Hz timer step;
// - the idle clock work of one second: 100 MIDI polls that find nothing, 30 ticks of both meters
//   and the four lamps, and 30 repaints of the tuner strip (aim: core_percent at most 1), raced
//   against the same timer step;
// - a repaint of the whole face in the opening window of 1024 × 576 from a warm picture cache
//   (aim: frame_share at most 0.25), raced against a flat fill; first_paint_ms is the cold first
//   paint that builds the picture cache.
#include "../support/FrameShare.h"
#include "../support/PaintAgainstFill.h"
#include "ConsoleFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// A temporary home with the framework initialised, for the life of one benchmark.
struct Session
{
    kestrune::bench::ScopedHome home { "console-bench" };
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::console::ConsoleRig rig;
};

// Seconds of one call of the processor's 30 Hz timer step.
double timerStepSeconds (kestruneamp::AmpProcessor& processor)
{
    constexpr int runs = 200;
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i)
        kestrune::testing::runTimerStep (processor);
    return secondsSince (start) / runs;
}

void statusTick (benchmark::State& state)
{
    Session session;
    auto& console = *session.rig;
    console.timerCallback();
    const auto start = Clock::now();
    for (auto _ : state)
        console.timerCallback();
    const double seconds = secondsSince (start) / static_cast<double> (state.iterations());
    state.counters["core_percent_at_4Hz"] = 100.0 * 4.0 * seconds;
    state.counters["vs_timer_step"] = seconds / timerStepSeconds (*session.rig.processor);
}

void idleSecond (benchmark::State& state)
{
    Session session;
    auto& console = *session.rig;
    juce::Image strip (juce::Image::ARGB, std::max (1, console.tunerFace.getWidth()), std::max (1, console.tunerFace.getHeight()), true,
                       juce::SoftwareImageType());
    const auto start = Clock::now();
    for (auto _ : state)
    {
        for (int i = 0; i < 100; ++i)
            console.pollMidi();
        for (int i = 0; i < 30; ++i)
        {
            console.inMeter.timerCallback();
            console.outMeter.timerCallback();
            for (auto& lamp : console.lamps)
                lamp->timerCallback();
            juce::Graphics g (strip);
            console.tunerFace.paint (g);
        }
    }
    const double seconds = secondsSince (start) / static_cast<double> (state.iterations());
    state.counters["core_percent"] = 100.0 * seconds;
    state.counters["vs_timer_step"] = seconds / timerStepSeconds (*session.rig.processor);
}

void facePaint (benchmark::State& state)
{
    Session session;
    auto& console = *session.rig;
    juce::Image window (juce::Image::ARGB, 1024, 576, true, juce::SoftwareImageType());
    const auto paint = [&console] (juce::Graphics& g) { console.paintEntireComponent (g, false); };
    const auto first = Clock::now();
    {
        juce::Graphics g (window);
        paint (g); // builds the picture cache
    }
    state.counters["first_paint_ms"] = 1000.0 * secondsSince (first);
    const auto ms = kestrune::bench::paintAgainstFill (state, window, paint);
    state.counters["frame_share"] = ms / kestrune::bench::frameMs;
}
} // namespace

BENCHMARK (statusTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleSecond)->Unit (benchmark::kMillisecond);
BENCHMARK (facePaint)->Unit (benchmark::kMillisecond);
