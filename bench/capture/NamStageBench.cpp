// The neural stage's own cost around the networks it plays, each case raced against a reference
// timed in the same iterations:
//
// noModel   a stereo block through a stage without a model, against copying the block
//           (memcpy of both channels): the stage's bookkeeping alone.
// identity  a stereo block through an identity capture (a network that copies its input), at a
//           48 kHz host (no resampling) and a 44.1 kHz host (both lanes resampled there and back),
//           against the same copy.
// waveNet   a mono block of the 20-layer WaveNet captures commonly use (16 then 8 channels, kernel
//           3, dilations 1 … 512) at a 44.1 kHz host, against the bare network playing the same
//           stretch of model-rate samples at 48 kHz.
//
// Counters: ns_per_sample (per host sample and channel), ratio_to_copy or ratio_to_network, and
// realtime (how many times faster than real time one stage runs on one core).
#include "capture/NamStage.h"

#include "ModelFixtures.h"

#include "nam/ModelConfig.h"
#include "nam/ModelFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using wendmark::nam::NamStage;

double seconds (Clock::time_point from) { return std::chrono::duration<double> (Clock::now() - from).count(); }

// "BenchIdentity": the network base as it stands, which copies its input to its output.
class IdentityConfig : public nam::ModelConfig
{
public:
    std::unique_ptr<nam::DSP> create (std::vector<float>, double rate) override { return std::make_unique<nam::DSP> (1, 1, rate); }
};

const bool identityRegistered = [] {
    nam::ConfigParserRegistry::instance().register_parser ("BenchIdentity",
                                                           [] (const nlohmann::json&, double) { return std::make_unique<IdentityConfig>(); });
    return true;
}();

std::vector<std::byte> bytesOf (const std::string& text)
{
    const auto* first = reinterpret_cast<const std::byte*> (text.data());
    return { first, first + text.size() };
}

std::vector<std::byte> identityCapture()
{
    (void) identityRegistered;
    const nlohmann::json model = { { "version", "0.5.4" }, { "architecture", "BenchIdentity" }, { "config", nlohmann::json::object() }, { "weights", nlohmann::json::array() }, { "sample_rate", 48000 }, { "metadata", { { "loudness", -18.0 } } } };
    return bytesOf (model.dump());
}

std::string waveNetText() { return nam::testing::makeWaveNet (nam::testing::fullWaveNetSpec(), 7).text(); }

struct Channels
{
    Channels (int count, int samples)
    {
        for (int c = 0; c < count; ++c)
        {
            auto& channel = data.emplace_back (static_cast<std::size_t> (samples));
            for (int i = 0; i < samples; ++i)
                channel[static_cast<std::size_t> (i)] = static_cast<float> (0.4 * std::sin (0.05 * i + c) + 0.1 * std::sin (0.9 * i));
            pointers.push_back (channel.data());
        }
    }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// Times the stage's call and the reference's call in every iteration; returns both totals.
template <typename Stage, typename Reference>
std::pair<double, double> race (benchmark::State& state, Stage&& playStage, Reference&& playReference)
{
    double stageTime = 0.0, referenceTime = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        playStage();
        stageTime += seconds (start);

        const auto referenceStart = Clock::now();
        playReference();
        referenceTime += seconds (referenceStart);
    }
    return { stageTime, referenceTime };
}

// Runs the stage on a stereo block against copying a stereo block.
void raceAgainstCopy (benchmark::State& state, NamStage& stage, int block)
{
    Channels played (2, block), source (2, block), copied (2, block);
    const auto [stageTime, copyTime] = race (
        state,
        [&] {
            stage.process (played.pointers.data(), 2, block, true);
            benchmark::DoNotOptimize (played.pointers.data());
        },
        [&] {
            for (int c = 0; c < 2; ++c)
                std::memcpy (copied.pointers[static_cast<std::size_t> (c)], source.pointers[static_cast<std::size_t> (c)],
                             static_cast<std::size_t> (block) * sizeof (float));
            benchmark::DoNotOptimize (copied.pointers.data());
        });
    const double samples = static_cast<double> (state.iterations()) * block * 2;
    state.counters["ns_per_sample"] = stageTime * 1e9 / samples;
    state.counters["ratio_to_copy"] = stageTime / copyTime;
}

void noModel (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    NamStage stage;
    stage.prepare (48000.0, block, 2);
    raceAgainstCopy (state, stage, block);
}

void identity (benchmark::State& state)
{
    const double host = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    NamStage stage;
    stage.prepare (host, block, 2);
    const auto capture = identityCapture();
    if (! stage.loadModelFromMemory (capture.data(), capture.size(), 0.0f))
    {
        state.SkipWithError ("the identity capture did not load");
        return;
    }
    raceAgainstCopy (state, stage, block);
}

void waveNet (benchmark::State& state)
{
    constexpr double host = 44100.0;
    const int block = static_cast<int> (state.range (0));
    const auto text = waveNetText();
    NamStage stage;
    stage.prepare (host, block, 1);
    if (! stage.loadModelFromMemory (text.data(), text.size(), 0.0f))
    {
        state.SkipWithError ("the WaveNet capture did not load");
        return;
    }

    // The bare network plays the model-rate samples the stage hands it for the same host block.
    const int modelBlock = static_cast<int> (std::ceil (block * 48000.0 / host));
    auto network = nam::get_dsp (nlohmann::json::parse (text));
    network->Reset (48000.0, modelBlock);

    Channels played (1, block), modelIn (1, modelBlock), modelOut (1, modelBlock);
    const auto [stageTime, networkTime] = race (
        state,
        [&] {
            stage.process (played.pointers.data(), 1, block, true);
            benchmark::DoNotOptimize (played.pointers.data());
        },
        [&] {
            network->process (modelIn.pointers.data(), modelOut.pointers.data(), modelBlock);
            benchmark::DoNotOptimize (modelOut.pointers.data());
        });
    const double samples = static_cast<double> (state.iterations()) * block;
    state.counters["ns_per_sample"] = stageTime * 1e9 / samples;
    state.counters["ratio_to_network"] = stageTime / (networkTime * block * 48000.0 / host / modelBlock);
    state.counters["realtime"] = samples / host / stageTime;
}
} // namespace

BENCHMARK (noModel)->ArgName ("block")->Arg (32)->Arg (128)->Arg (512)->Unit (benchmark::kNanosecond);
BENCHMARK (identity)->ArgNames ({ "host", "block" })->ArgsProduct ({ { 48000, 44100 }, { 32, 128, 512 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (waveNet)->ArgName ("block")->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMicrosecond);
