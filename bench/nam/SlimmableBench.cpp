// The architectures that hold several networks, at 48 kHz, mono, blocks of 128:
//   slimmable   the standard WaveNet shape (two arrays of ten layers, kernel 3) slimmable to
//               4, 8 or 16 channels in the first array and 2, 4 or 8 in the second, played at
//               sizes 0, 0.5 and 1 (each width);
//   container   a container of two submodels, the WaveNet at 8 then 4 channels below 0.5 and the
//               standard WaveNet at 16 then 8 up to 1, played at 0.25 and 1 (each submodel).
// Each reports ns_per_sample, realtime and realtime_cpu (as the WaveNet benchmark does) and
// bound_ratio: the time the playing network's multiply-adds alone would take at the machine's
// rate of eight-lane multiply-adds, measured right before, ÷ the time per sample.
#include "ModelFixtures.h"

#include "nam/ModelFile.h"
#include "nam/SlimmableModel.h"

#include "../support/MultiplyAddRate.h"
#include "../support/ThreadTime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
using kestrune::bench::threadSeconds;
constexpr double sampleRate = 48000.0;
constexpr int block = 128;

// The standard WaveNet's shape at c1 then c2 channels.
nam::testing::WaveNetSpec waveNetOf (int first, int second, bool slimmable)
{
    auto spec = nam::testing::fullWaveNetSpec();
    spec.layers[0].channels = first;
    spec.layers[0].headSize = second;
    spec.layers[1].inputSize = first;
    spec.layers[1].channels = second;
    if (slimmable)
    {
        spec.layers[0].slimmableChannels = { first / 4, first / 2, first };
        spec.layers[1].slimmableChannels = { second / 4, second / 2, second };
    }
    return spec;
}

// Multiply-adds per sample of that shape: per array the rechannel, ten layers of a dilated
// convolution of kernel 3, the condition mix and the layer 1x1, and the head rechannel.
double multiplyAddsOf (int first, int second)
{
    const auto array = [] (double in, double channels, double head) {
        return in * channels + 10.0 * (4.0 * channels * channels + channels) + channels * head;
    };
    return array (1, first, second) + array (first, second, 1);
}

void play (benchmark::State& state, nam::DSP& network, double multiplyAdds)
{
    network.Reset (sampleRate, block);
    std::vector<float> input (block), output (block);
    float* in[] = { input.data() };
    float* out[] = { output.data() };
    const double rate = kestrune::bench::multiplyAddRate();

    long phase = 0, blocks = 0;
    const double cpuStart = threadSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (int t = 0; t < block; ++t, ++phase)
            input[static_cast<size_t> (t)] = 0.5f * std::sin (0.05f * static_cast<float> (phase % 4096));
        network.process (in, out, block);
        benchmark::DoNotOptimize (output.data());
        ++blocks;
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const double samples = static_cast<double> (blocks) * block;
    state.counters["ns_per_sample"] = seconds / samples * 1e9;
    state.counters["realtime"] = samples / sampleRate / seconds;
    state.counters["realtime_cpu"] = samples / sampleRate / (threadSeconds() - cpuStart);
    state.counters["bound_ratio"] = multiplyAdds / rate / (seconds / samples);
}

// The network at the size, with the narrower form taken over before the timing starts.
std::unique_ptr<nam::DSP> atSize (const nam::testing::ModelFixture& fixture, double size)
{
    auto network = nam::get_dsp (fixture.model, nam::DspLoadOptions { false });
    dynamic_cast<nam::SlimmableModel&> (*network).SetSlimmableSize (size);
    network->Reset (sampleRate, block);
    std::vector<float> silence (block);
    float* channel[] = { silence.data() };
    network->process (channel, channel, block);
    return network;
}

void slimmable (benchmark::State& state)
{
    static const auto fixture = nam::testing::makeWaveNet (waveNetOf (16, 8, true), 57);
    const int width = static_cast<int> (state.range (0)); // 0, 1, 2: a quarter, half, all
    const int scale = 4 >> width;
    auto network = atSize (fixture, 0.5 * width);
    play (state, *network, multiplyAddsOf (16 / scale, 8 / scale));
}

void container (benchmark::State& state)
{
    static const auto fixture = nam::testing::makeContainer (
        { { { 0.5, nam::testing::makeWaveNet (waveNetOf (8, 4, false), 58) }, { 1.0, nam::testing::makeWaveNet (waveNetOf (16, 8, false), 59) } } });
    const bool full = state.range (0) != 0;
    auto network = atSize (fixture, full ? 1.0 : 0.25);
    play (state, *network, full ? multiplyAddsOf (16, 8) : multiplyAddsOf (8, 4));
}
} // namespace

// The figures come from runs with --benchmark_min_time=1; the test suite's smoke run takes each case
// once.
BENCHMARK (slimmable)->ArgName ("width")->Arg (0)->Arg (1)->Arg (2);
BENCHMARK (container)->ArgName ("full")->Arg (0)->Arg (1);
