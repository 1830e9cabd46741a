// The network primitives on the audio path, each raced against a plain reference in the same run:
// the vectorised tanh against the C library's, the dilated convolution against a direct loop.
// "realtime" is how many times faster than real time at 48 kHz one block runs. Our kernels run once
// per kernel path the processor supports (the label names it).
#include "nam/Activations.h"
#include "nam/Conv1D.h"
#include "nam/Conv1x1.h"
#include "nam/VectorTanh.h"

#include "../support/KernelPaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

void reportRealtime (benchmark::State& state, double framesPerIteration)
{
    state.counters["realtime"] = benchmark::Counter (framesPerIteration / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

std::vector<float> ramp (size_t n)
{
    std::vector<float> values (n);
    for (size_t i = 0; i < n; ++i)
        values[i] = std::sin (0.01f * static_cast<float> (i)) * 3.0f;
    return values;
}

// An activation over a 16-channel block, as one WaveNet layer applies it; the copy that restores
// the input each round is part of every variant alike.
template <typename Apply>
void activationBlock (benchmark::State& state, Apply apply)
{
    const auto source = ramp (16 * blockSize);
    auto values = source;
    for (auto _ : state)
    {
        apply (values.data(), static_cast<long> (values.size()));
        benchmark::DoNotOptimize (values.data());
        values = source;
    }
    reportRealtime (state, blockSize);
}

void tanhCLibrary (benchmark::State& state)
{
    activationBlock (state, [] (float* data, long n) {
        for (long i = 0; i < n; ++i)
            data[i] = std::tanh (data[i]);
    });
}

void tanhVectorised (benchmark::State& state)
{
    const kestrune::bench::CaseKernelPath path (state, 0);
    activationBlock (state, nam::activations::tanh_in_place);
}

void fastTanh (benchmark::State& state)
{
    const auto activation = nam::activations::Activation::get_activation ("Fasttanh");
    activationBlock (state, [&] (float* data, long n) { activation->apply (data, n); });
}

// A 16-channel dilated convolution of kernel 3, the core of a WaveNet layer.
struct ConvSetup
{
    static constexpr int channels = 16, kernel = 3, dilation = 8;

    ConvSetup() : weights (static_cast<size_t> (kernel * channels * channels + channels)), input (channels, blockSize)
    {
        for (size_t i = 0; i < weights.size(); ++i)
            weights[i] = 0.01f * std::sin (static_cast<float> (i));
        input = Eigen::MatrixXf::Random (channels, blockSize);
    }

    std::vector<float> weights;
    Eigen::MatrixXf input;
};

void conv1dLibrary (benchmark::State& state)
{
    const kestrune::bench::CaseKernelPath path (state, 0);
    ConvSetup setup;
    nam::Conv1D conv (ConvSetup::channels, ConvSetup::channels, ConvSetup::kernel, true, ConvSetup::dilation, 1);
    nam::WeightIterator it (setup.weights);
    conv.set_weights_ (it);
    conv.SetMaxBufferSize (blockSize);
    for (auto _ : state)
    {
        conv.Process (setup.input, blockSize);
        benchmark::DoNotOptimize (conv.GetOutput (blockSize).data());
    }
    reportRealtime (state, blockSize);
}

// The same convolution as a direct loop over a plain history.
void conv1dDirectLoop (benchmark::State& state)
{
    ConvSetup setup;
    constexpr int c = ConvSetup::channels, k = ConvSetup::kernel, d = ConvSetup::dilation;
    constexpr int lookback = d * (k - 1);
    std::vector<float> w (setup.weights.begin(), setup.weights.end());
    std::vector<float> history (static_cast<size_t> (c * (lookback + blockSize)), 0.0f);
    std::vector<float> output (static_cast<size_t> (c * blockSize));
    for (auto _ : state)
    {
        // history: frame-major, c values per frame
        std::copy (history.end() - c * lookback, history.end(), history.begin());
        for (int t = 0; t < blockSize; ++t)
            for (int i = 0; i < c; ++i)
                history[static_cast<size_t> ((lookback + t) * c + i)] = setup.input (i, t);
        for (int t = 0; t < blockSize; ++t)
            for (int o = 0; o < c; ++o)
            {
                float sum = w[static_cast<size_t> (k * c * c + o)];
                for (int tap = 0; tap < k; ++tap)
                {
                    const float* x = &history[static_cast<size_t> ((lookback + t - (k - 1 - tap) * d) * c)];
                    for (int i = 0; i < c; ++i)
                        sum += w[static_cast<size_t> ((o * c + i) * k + tap)] * x[i];
                }
                output[static_cast<size_t> (t * c + o)] = sum;
            }
        benchmark::DoNotOptimize (output.data());
    }
    reportRealtime (state, blockSize);
}

void conv1x1Library (benchmark::State& state)
{
    const kestrune::bench::CaseKernelPath path (state, 0);
    ConvSetup setup;
    nam::Conv1x1 conv (ConvSetup::channels, ConvSetup::channels, true, 1);
    nam::WeightIterator it (setup.weights);
    conv.set_weights_ (it);
    conv.SetMaxBufferSize (blockSize);
    for (auto _ : state)
    {
        conv.process_ (setup.input, blockSize);
        benchmark::DoNotOptimize (conv.GetOutput (blockSize).data());
    }
    reportRealtime (state, blockSize);
}
} // namespace

BENCHMARK (tanhCLibrary);
BENCHMARK (tanhVectorised)->ArgsProduct ({ kestrune::bench::kernelPathArguments() });
BENCHMARK (fastTanh);
BENCHMARK (conv1dDirectLoop);
BENCHMARK (conv1dLibrary)->ArgsProduct ({ kestrune::bench::kernelPathArguments() });
BENCHMARK (conv1x1Library)->ArgsProduct ({ kestrune::bench::kernelPathArguments() });
