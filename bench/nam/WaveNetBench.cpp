// The WaveNet of the captures musicians play most, at 48 kHz, mono: two layer arrays of ten layers
// each (16 channels, then 8), kernel 3, dilations 1 … 512, tanh, about 13.8 k multiply-adds per
// sample. Each block size reports, besides Google Benchmark's own time:
//   ns_per_sample   time per sample;
//   realtime        how many times faster than real time one instance runs on one core (wall
//                   time), and realtime_cpu the same over the thread's processor time, which a busy
//                   machine does not inflate;
//   bound_ratio     the time the multiply-adds alone would take at the machine's rate of
//                   eight-lane multiply-adds (AVX2), measured by a tight kernel right before the
//                   block size runs, ÷ the time per sample: the share of that rate the model
//                   reaches (1.0 would be the machine's limit); bound_ratio_avx512 the same
//                   against sixteen-lane multiply-adds, where the processor has them;
//   activation_share  the share of the time the model's tanh calls take on their own.
// Each block size runs once per kernel path the processor supports (the label names it).
#include "nam/Activations.h"
#include "nam/wavenet/StructureSize.h"
#include "nam/wavenet/WaveNet.h"

#include "../support/KernelPaths.h"
#include "../support/MultiplyAddRate.h"
#include "../support/ThreadTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using kestrune::bench::threadSeconds;
using Clock = std::chrono::steady_clock;
constexpr double sampleRate = 48000.0;

nam::wavenet::LayerArrayParams layerArray (int inputSize, int channels, int headSize, bool headBias)
{
    const std::vector<int> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    const size_t n = dilations.size();
    const auto tanh = nam::activations::ActivationConfig::simple (nam::activations::ActivationType::Tanh);
    return { inputSize, 1, headSize, 1, channels, channels, std::vector<int> (n, 3), dilations, std::vector (n, tanh), std::vector (n, nam::wavenet::GatingMode::NONE), headBias, 1, 1, {}, { false, channels, 1 }, std::vector (n, nam::activations::ActivationConfig {}), {}, {}, {}, {}, {}, {}, {}, {} };
}

struct Model
{
    std::vector<nam::wavenet::LayerArrayParams> arrays { layerArray (1, 16, 8, false), layerArray (16, 8, 1, true) };
    std::int64_t weightCount = 1;
    std::unique_ptr<nam::wavenet::WaveNet> network;

    Model()
    {
        for (const auto& a : arrays)
            weightCount += nam::wavenet::detail::weight_count (a);
        // Weights of a trained model's scale keep the signal in the activations' working range.
        std::vector<float> weights (static_cast<size_t> (weightCount));
        for (size_t i = 0; i < weights.size(); ++i)
            weights[i] = 0.2f * std::sin (0.37f * static_cast<float> (i) + 0.1f * static_cast<float> (i % 7));
        weights.back() = 0.02f;
        network = std::make_unique<nam::wavenet::WaveNet> (1, arrays, 0.02f, false, std::nullopt, std::move (weights),
                                                           nullptr, sampleRate);
        network->SetPrewarmOnReset (false);
    }
};

// The model's tanh calls for one block, alone: ten layers of 16 rows, ten of 8.
double activationSeconds (int block, long blocks)
{
    const auto tanh = nam::activations::Activation::get_activation ("Tanh");
    std::vector<float> values (static_cast<size_t> (16 * block));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin (0.01f * static_cast<float> (i)) * 2.0f;
    const auto start = Clock::now();
    for (long b = 0; b < blocks; ++b)
        for (int layer = 0; layer < 20; ++layer)
        {
            tanh->apply (values.data(), (layer < 10 ? 16 : 8) * static_cast<long> (block));
            benchmark::DoNotOptimize (values.data());
        }
    return std::chrono::duration<double> (Clock::now() - start).count();
}

void waveNet (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    const kestrune::bench::CaseKernelPath path (state, 1);
    static Model model;
    model.network->Reset (sampleRate, block);

    std::vector<float> input (static_cast<size_t> (block)), output (static_cast<size_t> (block));
    float* in[] = { input.data() };
    float* out[] = { output.data() };
    long phase = 0;

    const double rate = kestrune::bench::multiplyAddRate();
    const double wideRate = kestrune::bench::wideMultiplyAddRate();
    long blocks = 0;
    const double cpuStart = threadSeconds();
    const auto start = Clock::now();
    for (auto _ : state)
    {
        for (int t = 0; t < block; ++t, ++phase)
            input[static_cast<size_t> (t)] = 0.5f * std::sin (0.05f * static_cast<float> (phase % 4096));
        model.network->process (in, out, block);
        benchmark::DoNotOptimize (output.data());
        ++blocks;
    }
    const double seconds = std::chrono::duration<double> (Clock::now() - start).count();
    const double cpuSeconds = threadSeconds() - cpuStart;
    const double samples = static_cast<double> (blocks) * block;

    const double nsPerSample = seconds / samples * 1e9;
    const double multiplyAdds = static_cast<double> (model.weightCount);
    state.counters["ns_per_sample"] = nsPerSample;
    state.counters["realtime"] = 1e9 / sampleRate / nsPerSample;
    state.counters["realtime_cpu"] = samples / sampleRate / cpuSeconds;
    state.counters["bound_ratio"] = multiplyAdds / rate * 1e9 / nsPerSample;
    if (wideRate > 0.0)
        state.counters["bound_ratio_avx512"] = multiplyAdds / wideRate * 1e9 / nsPerSample;
    state.counters["activation_share"] = activationSeconds (block, blocks) / seconds;
    state.counters["GMAC_per_s"] = rate * 1e-9;
}
} // namespace

// The figures come from runs with --benchmark_min_time=1; the test suite's smoke run takes each case
// once.
BENCHMARK (waveNet)->ArgsProduct ({ { 32, 64, 128, 256, 512, 1024 }, kestrune::bench::kernelPathArguments() });
