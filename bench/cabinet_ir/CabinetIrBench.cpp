// Preparing the cabinet's impulse response on the message thread: a 5-second, 24-bit stereo WAV
// at 44.1 kHz held in memory, decoded, levelled, resampled to a 48 kHz host and staged into the
// convolver's idle slot (its partition spectra built), as the selection sync does when the user
// picks a file. The reference in the same run is the same file on a 44.1 kHz host, where the
// resampling drops out.
//
//   ms_per_prepare   wall time of one preparation
//   ratio_to_same_rate  (in the 48 kHz case) that time over the reference's
#include "cabir/CabStage.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double fileRate = 44100.0;
constexpr int frames = 5 * 44100;

// A cabinet-like response: a decaying noise burst, 24-bit stereo.
juce::MemoryBlock responseFile()
{
    std::mt19937 generator (18);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    juce::MemoryBlock bytes;
    juce::WavAudioFormat format;
    // The writer owns its stream and flushes the header when it goes.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::MemoryOutputStream (bytes, false), fileRate, 2, 24, {}, 0));
    juce::AudioBuffer<float> buffer (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const float x = 0.5f * std::exp (-static_cast<float> (i) / 4000.0f) * uniform (generator);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, -x);
    }
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    writer.reset();
    return bytes;
}

const juce::MemoryBlock& file()
{
    static const auto bytes = responseFile();
    return bytes;
}

double sameRateMs = 0.0;

void Prepare (benchmark::State& state)
{
    const double hostRate = static_cast<double> (state.range (0));
    const auto& bytes = file();
    double total = 0.0;
    std::unique_ptr<kestruneamp::CabStage> cab;
    for (auto _ : state)
    {
        // A fresh stage each time, so the response always goes into an idle slot; the old one is
        // freed outside the timing.
        state.PauseTiming();
        cab = std::make_unique<kestruneamp::CabStage>();
        {
            const std::lock_guard<std::mutex> guard (cab->lock);
            cab->bass = true;
            cab->prepare (hostRate, 512, 2);
        }
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        cab->setIrData (bytes.getData(), bytes.getSize());
        total += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (cab->responseSeconds());
    }

    const double ms = total / static_cast<double> (state.iterations());
    state.counters["ms_per_prepare"] = ms;
    if (hostRate == fileRate)
        sameRateMs = ms;
    else if (sameRateMs > 0.0)
        state.counters["ratio_to_same_rate"] = ms / sameRateMs;
}
} // namespace

BENCHMARK (Prepare)->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond)->UseRealTime();
