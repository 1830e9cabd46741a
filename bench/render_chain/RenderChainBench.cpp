// The whole render chain of edition A at 48 kHz, stereo, in host blocks of 32 to 512 samples:
// every block on, the amp passing through (its capture player has not landed) and a five-second
// cabinet response. "budget_pct" is the share of the real-time budget the chain takes (100 % is
// one call per block's worth of audio time). Beside it stand the chain's own load report figures
// after the run: "report_total_pct" (its TOTAL slot), "report_stages_pct" (the sum of the other
// fourteen slots) and their ratio, which stays within 10 % of 1 when the report accounts for the
// chain's work. The reference is the cabinet's convolver alone on the same response.

#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include "../support/BassLine.h"
#include "../support/RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
using kestrune::bench::BassLine;
using kestrune::bench::rate;

// The processor keeps settings per user; the benchmark keeps them out of the real home.
struct BenchHome
{
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("kestrune-bench-" + std::to_string (::getpid()));

    BenchHome()
    {
        std::filesystem::create_directories (root / "home");
        ::setenv ("HOME", (root / "home").c_str(), 1);
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" })
            ::unsetenv (name);
    }
    ~BenchHome() { std::filesystem::remove_all (root); }
};

// The wall time of the timed loop in percent of the audio time it rendered.
double budgetShare (const benchmark::State& state, int n, std::chrono::steady_clock::duration elapsed)
{
    const double audioSeconds = static_cast<double> (state.iterations()) * n / rate;
    return std::chrono::duration<double> (elapsed).count() / audioSeconds * 100.0;
}

// Five seconds of decaying noise: the longest cabinet the stage takes.
std::vector<float> cabinetResponse()
{
    std::vector<float> response (static_cast<std::size_t> (5.0 * rate));
    std::uint32_t noise = 7;
    for (std::size_t i = 0; i < response.size(); ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        response[i] = static_cast<float> ((static_cast<double> (noise >> 8) / 16777216.0 - 0.5) * std::exp (-3.0 * static_cast<double> (i) / rate));
    }
    response[0] = 1.0f;
    return response;
}

std::unique_ptr<kestruneamp::AmpProcessor> everyBlockOn (int block)
{
    auto processor = std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::editions::kestruneBass());
    processor->stopTimer();
    auto set = [&processor] (const char* id, float value) {
        auto* parameter = processor->parameters().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    for (const char* id : { "delay_present", "reverb_present", "chorus_present", "octave_present", "filter_present", "gate_on",
                            "delay_on", "reverb_on", "comp_on", "cab_on", "limiter_on", "bass_hpf_on", "bass_lpf_on" })
        set (id, 1.0f);
    set ("octave", 0.5f);
    set ("filter", 0.5f);
    set ("chorus", 0.4f);
    set ("comp", 0.6f);
    set ("delay_mix", 30.0f);
    set ("reverb_mix", 30.0f);
    set ("preamp_eq_lo_db", 3.0f);
    set ("preamp_eq_b1_db", -2.0f);
    set ("preamp_eq_hi_db", 2.0f);

    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);
    const auto response = cabinetResponse();
    {
        auto& cabinet = processor->renderChain().cabinet();
        const std::lock_guard<std::mutex> guard (cabinet.lock);
        cabinet.setResponse (response.data(), static_cast<int> (response.size()), rate);
    }
    return processor;
}

void WholeChain (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    auto processor = everyBlockOn (n);
    BassLine signal;
    juce::AudioBuffer<float> buffer (2, n);
    juce::MidiBuffer midi;

    auto play = [&] {
        float* const* input = signal.next (n);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input[c], n);
        processor->processBlock (buffer, midi);
    };
    for (int i = 0; i < static_cast<int> (rate) / n; ++i) // a second of playing: the cabinet has faded in
        play();

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        play();
        benchmark::ClobberMemory();
    }
    state.counters["budget_pct"] = budgetShare (state, n, std::chrono::steady_clock::now() - start);

    const auto& load = processor->renderChain().published().load;
    double stages = 0.0;
    for (int slot = 1; slot < kestruneamp::numStageSlots; ++slot)
        stages += load.mean (slot);
    state.counters["report_total_pct"] = load.mean (kestruneamp::totalSlot);
    state.counters["report_stages_pct"] = stages;
    state.counters["stages_over_total"] = stages / load.mean (kestruneamp::totalSlot);
}

void CabinetOnly (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    kestruneamp::CabStage cab;
    {
        const std::lock_guard<std::mutex> guard (cab.lock);
        cab.prepare (rate, n, 2);
        const auto response = cabinetResponse();
        cab.setResponse (response.data(), static_cast<int> (response.size()), rate);
    }
    BassLine signal;
    for (int i = 0; i < static_cast<int> (rate) / n; ++i)
        cab.process (signal.next (n), 2, n);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        cab.process (signal.next (n), 2, n);
        benchmark::ClobberMemory();
    }
    state.counters["budget_pct"] = budgetShare (state, n, std::chrono::steady_clock::now() - start);
}
} // namespace

BENCHMARK (WholeChain)->Arg (32)->Arg (64)->Arg (128)->Arg (256)->Arg (512);
BENCHMARK (CabinetOnly)->Arg (32)->Arg (64)->Arg (128)->Arg (256)->Arg (512);

// The framework lives for exactly the benchmarks' run: a static initialiser would shut it down
// after the framework's own statics are gone.
int main (int argc, char** argv)
{
    BenchHome home;
    juce::ScopedJuceInitialiser_GUI framework;
    return kestrune::bench::runBenchmarks (argc, argv);
}
