// What the top bar costs on the message thread: loading a typical edition-A preset from its file
// (without, and with one embedded 0.5 s impulse response) as the preset menu does, and one paint of
// the bar at 1000 × 68. References in the same run: one copy of the parameter state (the least a
// load must do) and a flat fill of the bar's image.
//
// Counters: ms per load (aim: at most 50 ms), steps (undo steps one load adds: at most 1), ms per
// paint and frame_share (its share of a 33.3 ms frame; aim: below 0.05).
#include "../support/BenchHome.h"
#include "chrome/Chrome.h"
#include "chrome/PresetFolder.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{
constexpr double frameMs = 1000.0 / 30.0;

// A 0.5 s decaying noise burst at 48 kHz, 24-bit stereo, as a user's impulse-response file.
juce::File writeImpulseResponse (const juce::File& file)
{
    juce::AudioBuffer<float> ir (2, 24000);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < ir.getNumSamples(); ++i)
            ir.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-static_cast<float> (i) / 3000.0f));

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), 48000.0, 2, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (ir, 0, ir.getNumSamples());
    return file;
}

// A processor with its top bar and the two presets, in a home of their own, built once.
struct Bar
{
    Bar()
    {
        processor = std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::editions::kestruneBass());
        processor->stopTimer();
        bar = std::make_unique<kestruneamp::Chrome> (*processor);
        bar->setSize (1000, 68);

        setPlain ("cab_mix", 64.0f);
        setPlain ("reverb_mix", 22.0f);
        bar->writePreset ("Plain");

        const auto file = writeImpulseResponse (juce::File (juce::String ((home.root / "room.wav").string())));
        irLoaded = processor->loadUserIrFile (file);
        bar->writePreset ("With IR");
        setPlain ("cab_mix", 10.0f);
    }

    ~Bar()
    {
        bar.reset();
        processor.reset();
    }

    void setPlain (const char* id, float value)
    {
        auto* p = processor->parameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    const kestrune::bench::BenchHome home { "preset-load" };
    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<kestruneamp::AmpProcessor> processor;
    std::unique_ptr<kestruneamp::Chrome> bar;
    bool irLoaded = false;
};

Bar& shared()
{
    static Bar bar;
    return bar;
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// Each iteration loads the case's preset over a state that differs from it, so every load stores
// a new state; the state is put back outside the timing.
void loadPreset (benchmark::State& state)
{
    auto& b = shared();
    const juce::String name = state.range (0) == 0 ? "Plain" : "With IR";
    auto& workspace = b.processor->workspace();
    double ms = 0.0;
    std::size_t mostSteps = 0;

    for (auto _ : state)
    {
        b.setPlain ("cab_mix", 10.0f + static_cast<float> (state.iterations() % 7));
        workspace.reset();
        const auto start = std::chrono::steady_clock::now();
        b.bar->loadPreset (name);
        ms += millisecondsSince (start);
        mostSteps = std::max (mostSteps, workspace.activeHistory().undoSteps.size());
    }

    state.counters["ms"] = ms / static_cast<double> (state.iterations());
    state.counters["steps"] = static_cast<double> (mostSteps);
    state.counters["ir_embedded"] = b.irLoaded ? 1.0 : 0.0;
}

void copyState (benchmark::State& state)
{
    auto& b = shared();
    double ms = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto tree = b.processor->parameters().copyState();
        benchmark::DoNotOptimize (tree);
        ms += millisecondsSince (start);
    }
    state.counters["ms"] = ms / static_cast<double> (state.iterations());
}

template <typename Paint>
void timePaints (benchmark::State& state, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, 1000, 68, true, juce::SoftwareImageType());
    double ms = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        juce::Graphics g (image);
        paint (g);
        ms += millisecondsSince (start);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    ms /= static_cast<double> (state.iterations());
    state.counters["ms"] = ms;
    state.counters["frame_share"] = ms / frameMs;
}

void topBarPaint (benchmark::State& state)
{
    auto& bar = *shared().bar;
    timePaints (state, [&bar] (juce::Graphics& g) { bar.paintEntireComponent (g, true); });
}

void flatFill (benchmark::State& state)
{
    timePaints (state, [] (juce::Graphics& g) { g.fillAll (juce::Colour (0xff111119u)); });
}
} // namespace

BENCHMARK (loadPreset)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (copyState)->Unit (benchmark::kMillisecond);
BENCHMARK (topBarPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (flatFill)->Unit (benchmark::kMillisecond);
