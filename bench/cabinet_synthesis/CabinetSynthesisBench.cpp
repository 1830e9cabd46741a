// How long a player waits after choosing a drawn cabinet until the cabinet's convolver holds its
// response, ready for the crossfade: a processor at 48 kHz in blocks of 256 with its 30 Hz timer
// and message loop running alternates between the first two featured bass cabinets, so that every
// request runs the model. A live preview is staged by its delivery; a final render is adopted
// into the state and staged by the next timer tick's selection sync. The reference is the render
// alone (renderCab on a processor of its own, same alternation), so the rest of each figure is
// the queue, the delivery and the staging.
//
// Counters: ms_request_to_staged (the figure that matters), ms_render (the reference).
#include "cabir/Cabinets.h"
#include "processor/AmpProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

const kestruneamp::Product& benchProduct()
{
    static const kestruneamp::Product product { .name = "CabinetSynthesisBench", .chainKind = 1 };
    return product;
}

// A home of its own and the framework, for the life of one benchmark.
struct Session
{
    Session()
    {
        std::filesystem::create_directories (home);
        ::setenv ("HOME", home.c_str(), 1);
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
            ::setenv (name, (home / name).c_str(), 1);
    }
    ~Session() { std::filesystem::remove_all (home); }

    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("cabinet-synthesis-" + std::to_string (::getpid()));
    const juce::ScopedJuceInitialiser_GUI framework {};
};

// Plays blocks of silence until the convolver's crossfade is over, so the next response builds at once.
void playOutSwitch (kestruneamp::AmpProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int i = 0; i < 64 && processor.renderChain().cabinet().convolution().isSwitching(); ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}

void requestToStaged (benchmark::State& state, bool live)
{
    const Session session;
    const auto& featured = kestruneamp::device::Cabinets::featured (1);
    double total = 0.0;
    {
        kestruneamp::AmpProcessor processor (benchProduct());
        processor.prepareToPlay (rate, block);
        std::size_t pick = 0;

        for (auto _ : state)
        {
            pick = 1 - pick;
            const auto published = processor.publishedCabIrGeneration();
            const auto start = std::chrono::steady_clock::now();
            processor.requestCabSynth (featured[pick].state, live);

            while (processor.publishedCabIrGeneration() == published || ! processor.renderChain().cabinet().convolution().isSwitching())
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    std::this_thread::sleep_for (std::chrono::microseconds (200));

            const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime (seconds);
            total += seconds;
            playOutSwitch (processor);
        }
    }
    state.counters["ms_request_to_staged"] = 1000.0 * total / static_cast<double> (state.iterations());
}

void render (benchmark::State& state, bool live)
{
    const Session session;
    const auto& featured = kestruneamp::device::Cabinets::featured (1);
    double total = 0.0;
    kestruneamp::AmpProcessor processor (benchProduct());
    std::size_t pick = 0;

    for (auto _ : state)
    {
        pick = 1 - pick;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (processor.renderCab (featured[pick].state, live));
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (seconds);
        total += seconds;
    }
    state.counters["ms_render"] = 1000.0 * total / static_cast<double> (state.iterations());
}
} // namespace

BENCHMARK_CAPTURE (render, live, true)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (6);
BENCHMARK_CAPTURE (requestToStaged, live, true)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (6);
BENCHMARK_CAPTURE (render, final, false)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (6);
BENCHMARK_CAPTURE (requestToStaged, final, false)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (6);
