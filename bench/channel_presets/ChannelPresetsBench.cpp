// What the changed mark of a console edition's preset legend costs the message thread: the
// fingerprint of the current sound (Presets::sound), taken by the console's status refresh four
// times a second, on edition C's state with a memory record for each of its three channels.
// Reference in the same run: a deep copy of the parameter state written as XML text, the least a
// fingerprint of the whole sound must do.
//
// Counters: ms (per fingerprint; aim: at most 1), core_percent_at_4Hz (aim: at most 0.4) and,
// on the fingerprint, over_reference (its time over the reference's).
#include "../support/BenchHome.h"
#include "EngineFixture.h"
#include "face/Presets.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <memory>

namespace
{
// Edition C's processor on its default channel, every channel played once so that each has its
// memory record, and its channel presets; built once for the run.
struct Sound
{
    Sound()
    {
        const auto edition = kestrune::testing::engineEditions()[1];
        processor = std::make_unique<kestrune::testing::ConsoleProcessor> (edition.product(), edition.devices());
        auto& engine = processor->engine();
        for (const int channel : { 0, 2, 1 })
        {
            processor->set ("comp_threshold", -10.0f - static_cast<float> (channel));
            engine.selectChannel (channel);
        }
        presets = std::make_unique<kestruneamp::channels::Presets> (**processor, processor->channels());
        records = processor->node().getNumChildren();
    }

    ~Sound()
    {
        presets.reset();
        processor.reset();
    }

    const kestrune::bench::BenchHome home { "channel-presets" };
    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<kestrune::testing::ConsoleProcessor> processor;
    std::unique_ptr<kestruneamp::channels::Presets> presets;
    int records = 0;
};

Sound& shared()
{
    static Sound sound;
    return sound;
}

double referenceMs = 0.0;

template <typename Work>
double timeEach (benchmark::State& state, Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize (work());
    const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count()
                    / static_cast<double> (state.iterations());
    state.counters["ms"] = ms;
    state.counters["core_percent_at_4Hz"] = 100.0 * 4.0 * ms / 1000.0;
    return ms;
}

void copyAsText (benchmark::State& state)
{
    auto& s = shared();
    referenceMs = timeEach (state, [&s] { return (**s.processor).parameters().copyState().createXml()->toString(); });
}

void fingerprint (benchmark::State& state)
{
    auto& s = shared();
    const auto ms = timeEach (state, [&s] { return s.presets->sound(); });
    state.counters["records"] = s.records;
    if (referenceMs > 0.0)
        state.counters["over_reference"] = ms / referenceMs;
}
} // namespace

BENCHMARK (copyAsText)->Unit (benchmark::kMicrosecond);
BENCHMARK (fingerprint)->Unit (benchmark::kMicrosecond);
