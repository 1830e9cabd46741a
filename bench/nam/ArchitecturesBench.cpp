// The other architectures captures come in, at 48 kHz, mono, at blocks of 64 and 512:
//   lstm       one layer of 24 hidden units (2.4 k multiply-adds per sample);
//   convNet    16 channels, ten blocks with dilations 1 … 512, tanh (4.7 k multiply-adds);
//   linearLong a kernel of 8192 taps (170 ms) through the partitioned FFT.
// Each reports, besides Google Benchmark's own time:
//   ns_per_sample  time per sample;
//   realtime       how many times faster than real time one instance runs on one core;
//   bound_ratio    (lstm, convNet) the time the multiply-adds alone would take at the machine's
//                  multiply-add rate, measured right before, ÷ the time per sample (the share of
//                  the machine's rate the model reaches);
//   direct_ratio   (linearLong) the same kernel applied directly, its time ÷ the FFT's, measured
//                  in the same run.
#include "nam/convnet/ConvNet.h"
#include "nam/linear/Linear.h"
#include "nam/lstm/LSTM.h"

#include "../support/MultiplyAddRate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double sampleRate = 48000.0;

// Weights of a trained model's scale, so that the signal stays in the activations' working range.
std::vector<float> weightsOf (size_t count, float scale)
{
    std::vector<float> weights (count);
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = scale * std::sin (0.37f * static_cast<float> (i) + 0.1f * static_cast<float> (i % 7));
    return weights;
}

// Seconds per sample of blocks of a low sine through the network; runs as long as the state asks,
// or the given number of blocks when there is no state.
double secondsPerSample (nam::DSP& dsp, int block, benchmark::State* state, long fixedBlocks = 0)
{
    dsp.Reset (sampleRate, block);
    std::vector<float> input (static_cast<size_t> (block)), output (static_cast<size_t> (block));
    float* in[] = { input.data() };
    float* out[] = { output.data() };
    long phase = 0, blocks = 0;

    const auto runBlock = [&] {
        for (int t = 0; t < block; ++t, ++phase)
            input[static_cast<size_t> (t)] = 0.5f * std::sin (0.01f * static_cast<float> (phase % 4800));
        dsp.process (in, out, block);
        benchmark::DoNotOptimize (output.data());
        ++blocks;
    };
    const auto start = Clock::now();
    if (state != nullptr)
        for (auto _ : *state)
            runBlock();
    else
        while (blocks < fixedBlocks)
            runBlock();
    return std::chrono::duration<double> (Clock::now() - start).count() / (static_cast<double> (blocks) * block);
}

void report (benchmark::State& state, double seconds)
{
    state.counters["ns_per_sample"] = seconds * 1e9;
    state.counters["realtime"] = 1.0 / sampleRate / seconds;
}

void reportBound (benchmark::State& state, double seconds, double multiplyAdds, double rate)
{
    report (state, seconds);
    state.counters["bound_ratio"] = multiplyAdds / rate / seconds;
}

void lstm (benchmark::State& state)
{
    constexpr int hidden = 24;
    const size_t count = 4 * hidden * (1 + hidden) + 6 * hidden + hidden + 1;
    nam::lstm::LSTM network (1, 1, 1, 1, hidden, weightsOf (count, 0.2f), sampleRate);
    network.SetPrewarmOnReset (false);
    const double rate = kestrune::bench::multiplyAddRate();
    reportBound (state, secondsPerSample (network, static_cast<int> (state.range (0)), &state), 4.0 * hidden * (1 + hidden) + hidden, rate);
}

void convNet (benchmark::State& state)
{
    constexpr int channels = 16;
    const std::vector<int> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    double multiplyAdds = channels;
    for (size_t i = 0; i < dilations.size(); ++i)
        multiplyAdds += 2.0 * channels * (i == 0 ? 1 : channels);
    const auto count = static_cast<size_t> (multiplyAdds) + dilations.size() * channels + 1;
    const auto tanh = nam::activations::ActivationConfig::simple (nam::activations::ActivationType::Tanh);
    nam::convnet::ConvNet network (1, 1, channels, dilations, false, tanh, weightsOf (count, 0.15f), sampleRate, 1);
    network.SetPrewarmOnReset (false);
    const double rate = kestrune::bench::multiplyAddRate();
    reportBound (state, secondsPerSample (network, static_cast<int> (state.range (0)), &state), multiplyAdds, rate);
}

void linearLong (benchmark::State& state)
{
    constexpr int taps = 8192;
    const int block = static_cast<int> (state.range (0));
    const auto weights = weightsOf (taps + 1, 0.01f);
    nam::Linear fft (1, 1, taps, true, weights, sampleRate, nam::LinearImplementation::Auto);
    nam::Linear direct (1, 1, taps, true, weights, sampleRate, nam::LinearImplementation::Direct);

    const double seconds = secondsPerSample (fft, block, &state);
    report (state, seconds);
    state.counters["direct_ratio"] = secondsPerSample (direct, block, nullptr, 48000 / block) / seconds;
}
} // namespace

// The figures come from runs with --benchmark_min_time=1; the test suite's smoke run takes each case
// once.
BENCHMARK (lstm)->Arg (64)->Arg (512);
BENCHMARK (convNet)->Arg (64)->Arg (512);
BENCHMARK (linearLong)->Arg (64)->Arg (512);
