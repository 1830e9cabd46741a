// What the console editions' channel engine costs the message thread. An idle tick (parameter
// and "active" agree) runs 30 times a second for the life of every processor of editions B to D;
// it races the whole 30 Hz timer step it is the first step of. A channel switch (edition D's two
// channels on one device without selectors, so that no capture loads; cabinets rendered at once
// by the tests' stand-in, so that no synthesis runs) is the player's wait on the message thread.
//
// Counters: core_percent_at_30Hz (idle tick; aim: under 0.01), ms_per_switch (aim: at most 1).
#include "EngineFixture.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Dispatches messages until the processor's cabinet worker is idle and nothing is left to deliver.
void settle (kestruneamp::AmpProcessor& processor)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (1);
    while (processor.cabSynthPool().getNumJobs() > 0 && std::chrono::steady_clock::now() < deadline)
        juce::dispatchNextMessageOnSystemQueue (true);
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// A temporary home with the framework initialised, for the life of one benchmark. The home is
// set before the framework starts.
class BenchHome
{
public:
    BenchHome() = default;
    ~BenchHome() { std::filesystem::remove_all (folder); }

private:
    static std::filesystem::path makeHome()
    {
        const auto home = std::filesystem::temp_directory_path() / ("channel-engine-" + std::to_string (::getpid()));
        std::filesystem::create_directories (home);
        ::setenv ("HOME", home.c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        return home;
    }

    std::filesystem::path folder = makeHome();
    const juce::ScopedJuceInitialiser_GUI framework;
};

// Edition D's device without its "Voice" control: both channels play the same capture.
const std::vector<kestrune::testing::TestDevice> oneDevice { { .folder = "sgt-di-19a4", .rigId = "sgt-di-19a4", .tone = nlohmann::json::array() } };

void idleTick (benchmark::State& state)
{
    const BenchHome home;
    kestrune::testing::ConsoleProcessor processor (kestrune::testing::cindralProduct(), oneDevice);
    auto& engine = processor.engine();
    kestrune::testing::runTimerStep (*processor);

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        engine.tick();
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    // The share of one core that 30 ticks a second take, in percent.
    state.counters["core_percent_at_30Hz"] = 100.0 * 30.0 * seconds / static_cast<double> (state.iterations());
}

void timerStep (benchmark::State& state)
{
    const BenchHome home;
    kestrune::testing::ConsoleProcessor processor (kestrune::testing::cindralProduct(), oneDevice);
    kestrune::testing::runTimerStep (*processor);

    for (auto _ : state)
        kestrune::testing::runTimerStep (*processor);
}

void selectChannel (benchmark::State& state)
{
    const BenchHome home;
    kestrune::testing::ConsoleProcessor processor (kestrune::testing::cindralProduct(), oneDevice);
    auto& engine = processor.engine();
    double seconds = 0.0;
    int channel = processor.active();

    for (auto _ : state)
    {
        channel = 1 - channel;
        const auto start = std::chrono::steady_clock::now();
        engine.selectChannel (channel);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (elapsed);
        seconds += elapsed;

        // The cabinet's delivery and the timer's step land between switches, as in a session.
        state.PauseTiming();
        settle (*processor);
        kestrune::testing::runTimerStep (*processor);
        state.ResumeTiming();
    }
    state.counters["ms_per_switch"] = 1000.0 * seconds / static_cast<double> (state.iterations());
}
} // namespace

BENCHMARK (idleTick);
BENCHMARK (timerStep);
BENCHMARK (selectChannel)->UseManualTime()->Unit (benchmark::kMicrosecond);
