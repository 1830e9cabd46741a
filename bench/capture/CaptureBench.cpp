// The capture codec and the neural stage's rate matching.
//
// Resampler: one lane of a 44.1 kHz (or 96 kHz) host playing a 48 kHz capture, host block in,
// up-sampled to the model rate, down-sampled back, against a reference of the same arithmetic
// done plainly: two 64-tap dot products per host sample, timed in the same iterations.
//   ns_per_host_sample   the pair's cost per host sample
//   core_pct             that cost as a share of one core at the host rate
//   ratio_to_fir         the pair's time over the reference's
//
// Decode: a container of a WaveNet-shaped document and a million weights in each layout, with
// memcpy of the same bytes timed in the same iterations; and the JSON text of the same model
// parsed, the road a capture would take without the container.
//   weights_per_second   (items per second), bytes_per_second
//   ratio_to_memcpy      decode time over copying the bytes
// The test suite's smoke run takes a model of fifty thousand weights: it only shows that each case
// still runs.
#include "capture/SincResampler.h"
#include "capture/Vorm.h"

#include "../support/KernelPaths.h"
#include "../support/SmokeRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// A busy, deterministic signal: three incommensurate sines, peaking near scale.
std::vector<float> busySignal (std::size_t length, float scale)
{
    std::vector<float> samples (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        const auto t = static_cast<double> (i);
        samples[i] = static_cast<float> (scale * (0.5 * std::sin (0.37 * t) + 0.3 * std::sin (2.1 * t) + 0.2 * std::sin (0.011 * t)));
    }
    return samples;
}

double seconds (Clock::time_point from) { return std::chrono::duration<double> (Clock::now() - from).count(); }

// Two plain 64-tap dot products per sample over a doubled history line.
class ReferenceFir
{
public:
    ReferenceFir() : taps (busySignal (64, 0.1f)), line (128, 0.0f) {}

    void process (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            line[position] = line[position + 64] = samples[i];
            position = (position + 1) & 63;
            float y = 0.0f;
            for (int pass = 0; pass < 2; ++pass)
            {
                float lanes[8] = {};
                for (int k = 0; k < 64; k += 8)
                    for (int j = 0; j < 8; ++j)
                        lanes[j] += taps[static_cast<std::size_t> (k + j)] * line[position + static_cast<std::size_t> (k + j)];
                for (const float lane : lanes)
                    y += lane;
            }
            samples[i] = y;
        }
    }

private:
    std::vector<float> taps;
    std::vector<float> line;
    std::size_t position = 0;
};

void resamplerPair (benchmark::State& state)
{
    const double hostRate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    const int modelBlock = static_cast<int> (std::ceil (block * 48000.0 / hostRate)) + 16;
    const kestrune::bench::CaseKernelPath path (state, 2);

    wendmark::nam::SincResampler up, down;
    up.prepare (2 * block + 16, hostRate, 48000.0);
    down.prepare (2 * modelBlock + 16, 48000.0, hostRate);
    ReferenceFir reference;

    const auto source = busySignal (static_cast<std::size_t> (block), 0.5f);
    std::vector<float> host (static_cast<std::size_t> (block)), model (static_cast<std::size_t> (modelBlock));
    double pairTime = 0.0, referenceTime = 0.0;
    std::int64_t hostSamples = 0;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        up.push (source.data(), block);
        const int inModel = up.pull (model.data(), modelBlock);
        down.push (model.data(), inModel);
        const int out = down.pull (host.data(), block);
        benchmark::DoNotOptimize (host.data());
        pairTime += seconds (start);
        hostSamples += block;
        benchmark::DoNotOptimize (out);

        std::copy (source.begin(), source.end(), host.begin());
        const auto referenceStart = Clock::now();
        reference.process (host.data(), block);
        benchmark::DoNotOptimize (host.data());
        referenceTime += seconds (referenceStart);
    }

    const double nsPerSample = pairTime * 1e9 / static_cast<double> (hostSamples);
    state.counters["ns_per_host_sample"] = nsPerSample;
    state.counters["core_pct"] = nsPerSample / (1e9 / hostRate) * 100.0;
    state.counters["ratio_to_fir"] = pairTime / referenceTime;
}

// A document shaped like a WaveNet capture whose weights list holds count values.
std::string captureText (std::size_t count)
{
    nlohmann::json model = { { "version", "0.5.4" }, { "architecture", "WaveNet" }, { "sample_rate", 48000 } };
    model["config"] = { { "layers", nlohmann::json::array ({ { { "dilations", { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 } },
                                                               { "kernel_size", 3 },
                                                               { "channels", 16 } } }) },
                        { "head_scale", 0.02 } };
    model["weights"] = busySignal (count, 0.3f);
    return model.dump();
}

const std::size_t modelWeights = kestrune::bench::smokeRun() ? 50'000 : 1'000'000;

void decodeContainer (benchmark::State& state)
{
    vorm::PackOptions options;
    options.encoding = state.range (0) == 0 ? vorm::Encoding::Float32 : vorm::Encoding::Float16;
    options.bytePlanes = state.range (1) != 0;
    const auto text = captureText (modelWeights);
    const auto container = vorm::pack (text.data(), text.size(), options);
    std::vector<std::uint8_t> copy (container.size());
    double decodeTime = 0.0, copyTime = 0.0;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto decoded = vorm::decode (container.data(), container.size(), vorm::loaderMaxWeights);
        benchmark::DoNotOptimize (decoded);
        decodeTime += seconds (start);
        if (! decoded)
        {
            state.SkipWithError ("decode failed");
            return;
        }

        const auto copyStart = Clock::now();
        std::memcpy (copy.data(), container.data(), container.size());
        benchmark::DoNotOptimize (copy.data());
        copyTime += seconds (copyStart);
    }

    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations() * modelWeights));
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * container.size()));
    state.counters["ratio_to_memcpy"] = decodeTime / copyTime;
    state.counters["container_bytes"] = static_cast<double> (container.size());
}

void parseModelText (benchmark::State& state)
{
    const auto text = captureText (modelWeights);
    for (auto _ : state)
    {
        auto model = nlohmann::json::parse (text);
        auto weights = model.at ("weights").get<std::vector<float>>();
        benchmark::DoNotOptimize (weights.data());
    }
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations() * modelWeights));
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations() * text.size()));
}
} // namespace

BENCHMARK (resamplerPair)
    ->ArgNames ({ "host", "block", "kernels" })
    ->ArgsProduct ({ { 44100, 96000 }, { 32, 128, 512 }, kestrune::bench::kernelPathArguments() })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (decodeContainer)->ArgNames ({ "half", "planes" })->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (parseModelText)->Unit (benchmark::kMillisecond);
