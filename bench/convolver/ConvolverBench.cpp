// The partitioned convolver at the cabinet's and the capture player's response lengths, against a
// direct FIR of the same response measured in the same run.
//
// Each iteration plays one tail period (2048 samples) in host blocks and times every call:
//   ns_per_sample     mean cost per sample (all channels)
//   core_pct          that mean as a share of one core at 48 kHz
//   worst_call_us     the slowest call of a period, the median over all periods: the block that
//                     ends a period carries the most work, and the median keeps a rare preemption
//                     by the machine out of the figure
//   worst_budget_pct  that call as a share of its block's real-time budget
//   worst_p99_us      the 99th percentile of the periods' slowest calls
// The convolver runs once per kernel path the processor supports ("/kernels:" in its name); the
// direct FIR is the baseline build's.
#include "chain/PartitionedConvolver.h"
#include "platform/CpuFeatures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr std::int32_t period = 2048;

std::vector<float> noise (std::size_t length, std::uint32_t seed, float scale)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-scale, scale);
    std::vector<float> samples (length);
    for (auto& s : samples)
        s = uniform (generator);
    return samples;
}

std::vector<float> cabinetLikeResponse (std::size_t length)
{
    auto h = noise (length, 7, 1.0f);
    for (std::size_t k = 0; k < length; ++k)
        h[k] *= std::exp (-6.0f * static_cast<float> (k) / static_cast<float> (length));
    return h;
}

// The reference: a plain FIR over a doubled history line, one dot product per sample.
class DirectFir
{
public:
    DirectFir (std::vector<float> response, std::int32_t channels)
        : taps (response.rbegin(), response.rend()),
          lines (static_cast<std::size_t> (channels), std::vector<float> (2 * taps.size())),
          positions (static_cast<std::size_t> (channels), 0)
    {
    }

    void process (float* const* channels, std::int32_t channelCount, std::int32_t n) noexcept
    {
        const std::size_t length = taps.size();
        for (std::int32_t c = 0; c < channelCount; ++c)
        {
            auto& line = lines[static_cast<std::size_t> (c)];
            auto& position = positions[static_cast<std::size_t> (c)];
            for (std::int32_t i = 0; i < n; ++i)
            {
                line[position] = line[position + length] = channels[c][i];
                position = position + 1 == length ? 0 : position + 1;
                // The newest sample sits at position + length - 1, paired with tap 0 (last here).
                const float* x = line.data() + position;
                float lanes[16] = {};
                std::size_t k = 0;
                for (; k + 16 <= length; k += 16)
                    for (std::size_t j = 0; j < 16; ++j)
                        lanes[j] += taps[k + j] * x[k + j];
                float y = 0.0f;
                for (; k < length; ++k)
                    y += taps[k] * x[k];
                for (float lane : lanes)
                    y += lane;
                channels[c][i] = y;
            }
        }
    }

private:
    std::vector<float> taps; // last tap first
    std::vector<std::vector<float>> lines;
    std::vector<std::size_t> positions;
};

// Plays periods of noise in blocks through process and reports the counters above.
template <typename Process>
void playPeriods (benchmark::State& state, std::int32_t block, std::int32_t channelCount, Process&& process)
{
    const auto source = noise (period, 3, 0.5f);
    std::vector<std::vector<float>> buffers (static_cast<std::size_t> (channelCount), std::vector<float> (static_cast<std::size_t> (block)));
    std::vector<double> periodWorst;
    double total = 0.0;

    for (auto _ : state)
    {
        double iteration = 0.0, worst = 0.0;
        for (std::int32_t offset = 0; offset < period; offset += block)
        {
            const std::int32_t n = std::min (block, period - offset);
            float* pointers[2] {};
            for (std::int32_t c = 0; c < channelCount; ++c)
            {
                std::copy_n (source.begin() + offset, n, buffers[static_cast<std::size_t> (c)].begin());
                pointers[c] = buffers[static_cast<std::size_t> (c)].data();
            }
            const auto start = std::chrono::steady_clock::now();
            process (pointers, channelCount, n);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            benchmark::DoNotOptimize (buffers[0][0]);
            iteration += took.count();
            worst = std::max (worst, took.count());
        }
        state.SetIterationTime (iteration);
        total += iteration;
        periodWorst.push_back (worst);
    }
    if (periodWorst.empty())
        return;

    std::sort (periodWorst.begin(), periodWorst.end());
    const double worst = periodWorst[periodWorst.size() / 2];
    const double worstP99 = periodWorst[(periodWorst.size() - 1) * 99 / 100];

    const double samples = static_cast<double> (state.iterations()) * period;
    const double nsPerSample = total * 1e9 / samples;
    state.counters["ns_per_sample"] = nsPerSample;
    state.counters["core_pct"] = nsPerSample / (1e9 / rate) * 100.0;
    state.counters["worst_call_us"] = worst * 1e6;
    state.counters["worst_budget_pct"] = worst / (block / rate) * 100.0;
    state.counters["worst_p99_us"] = worstP99 * 1e6;
}

void convolver (benchmark::State& state, double seconds, std::int32_t block, std::int32_t channels, bool spread,
                wendmark::platform::KernelPath path)
{
    const wendmark::platform::ScopedKernelPath kernels (path);
    const auto length = static_cast<std::int32_t> (std::ceil (seconds * rate));
    kestruneamp::PartitionedConvolver engine;
    engine.setTailSpreading (spread);
    if (! engine.prepare (rate, block, channels, length, 2400))
    {
        state.SkipWithError ("prepare failed");
        return;
    }
    const auto h = cabinetLikeResponse (static_cast<std::size_t> (length));
    engine.setImpulseResponse (h.data(), length, rate);

    // Past the first crossfade, so that only steady processing is measured.
    std::vector<std::vector<float>> silence (static_cast<std::size_t> (channels), std::vector<float> (4096));
    float* pointers[2] = { silence[0].data(), silence.back().data() };
    engine.process (pointers, channels, 4096);

    playPeriods (state, block, channels, [&] (float* const* p, std::int32_t c, std::int32_t n) { engine.process (p, c, n); });
}

void directFir (benchmark::State& state, double seconds, std::int32_t block, std::int32_t channels)
{
    DirectFir fir (cabinetLikeResponse (static_cast<std::size_t> (std::ceil (seconds * rate))), channels);
    playPeriods (state, block, channels, [&] (float* const* p, std::int32_t c, std::int32_t n) { fir.process (p, c, n); });
}

std::string secondsName (double seconds)
{
    return seconds < 1.0 ? (seconds < 0.2 ? "0.1s" : "0.5s") : "5s";
}

const bool registered = [] {
    for (const double seconds : { 0.1, 0.5, 5.0 })
        for (const std::int32_t block : { 32, 64, 128, 512 })
            for (const std::int32_t channels : { 1, 2 })
            {
                const std::string shape = "/ir:" + secondsName (seconds) + "/block:" + std::to_string (block) + "/channels:" + std::to_string (channels);
                for (const bool spread : { true, false })
                    for (const auto path : wendmark::platform::supportedKernelPaths())
                        benchmark::RegisterBenchmark (("Convolver" + shape + (spread ? "/spread:on" : "/spread:off") + "/kernels:"
                                                       + wendmark::platform::kernelPathName (path))
                                                          .c_str(),
                                                      [=] (benchmark::State& s) { convolver (s, seconds, block, channels, spread, path); })
                            ->UseManualTime()
                            ->Unit (benchmark::kMicrosecond);

                // The direct FIR only where it runs in reasonable time.
                if (seconds < 1.0)
                    benchmark::RegisterBenchmark (("DirectFir" + shape).c_str(),
                                                  [=] (benchmark::State& s) { directFir (s, seconds, block, channels); })
                        ->UseManualTime()
                        ->Unit (benchmark::kMicrosecond);
            }
    return true;
}();
} // namespace
