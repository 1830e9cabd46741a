// Edition A as a host plays it: the processor at 48 kHz, stereo, in blocks of 128, every parameter
// at its default (the default drawn cabinet included), with a device whose capture is a WaveNet as
// the amp, over 20 seconds of a bass phrase. The devices are written into the benchmark's own home
// before the processor is built; the processor's message loop runs until the capture plays and the
// cabinet is in, then the 20 seconds are timed without it.
//
//   standard  two layer arrays of ten layers, 16 then 8 channels (about 13.8 k multiply-adds per
//             sample), the size most captures come in;
//   smaller   the same shape at 8 then 4 channels (about 3.6 k), standing in for the factory
//             default device, which is not installed on a build machine.
//
// Counters: realtime (audio seconds per wall second), realtime_cpu (per second of the thread's
// processor time, which a busy machine does not inflate), network_realtime (the capture's network
// alone, mono, in the same blocks, measured right before: the reference), chain_over_network (the
// network's time as a share of the chain's), and per stage its mean share of the real-time budget
// from the chain's own load report, averaged over every block ("pct_AMP" …, "pct_TOTAL").
#include "ModelFixtures.h"
#include "RigPackWriter.h"

#include "nam/ModelFile.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include "../support/BassLine.h"
#include "../support/RunBenchmarks.h"
#include "../support/BenchHome.h"
#include "../support/ThreadTime.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using kestrune::bench::BassLine;
using kestrune::bench::rate;
using kestrune::bench::threadSeconds;

constexpr int block = 128;
constexpr int seconds = 20;

struct Device
{
    const char* name;
    nam::testing::WaveNetSpec spec;
};

nam::testing::WaveNetSpec smallerWaveNet()
{
    auto spec = nam::testing::fullWaveNetSpec();
    spec.layers[0].channels = 8;
    spec.layers[0].headSize = 4;
    spec.layers[1].inputSize = 8;
    spec.layers[1].channels = 4;
    return spec;
}

const std::array<Device, 2>& devices()
{
    static const std::array<Device, 2> list { { { "Standard WaveNet", nam::testing::fullWaveNetSpec() },
                                                { "Smaller WaveNet", smallerWaveNet() } } };
    return list;
}

std::string captureOf (const Device& device) { return nam::testing::makeWaveNet (device.spec, 57).text(); }

double wallSeconds() { return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The capture's network alone, mono, in the chain's blocks: seconds per second of audio.
double networkShare (const std::string& capture)
{
    auto network = nam::get_dsp (nlohmann::json::parse (capture));
    network->Reset (rate, block);
    BassLine signal;
    std::vector<float> output (block);
    float* out[] = { output.data() };
    const int blocks = seconds * static_cast<int> (rate) / block / 4;
    const double start = threadSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        float* in[] = { signal.next (block)[0] };
        network->process (in, out, block);
        benchmark::DoNotOptimize (output.data());
    }
    return (threadSeconds() - start) / (static_cast<double> (blocks) * block / rate);
}

// Runs the message loop and plays blocks until the device's capture plays and the cabinet is in.
bool settle (kestruneamp::AmpProcessor& processor, const juce::String& device, BassLine& signal, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    int playedAfter = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        // The message loop, at about the pace of a host's blocks.
        while (juce::dispatchNextMessageOnSystemQueue (true))
            ;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        float* const* input = signal.next (block);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input[c], block);
        processor.processBlock (buffer, midi);

        auto& captured = processor.capturedBlock();
        const auto& cabinet = processor.renderChain().cabinet();
        const bool playing = captured.selectedId() == device && captured.player().liveStage (0).hasModel();
        if (playing && cabinet.isReady() && cabinet.responseSeconds() > 0.0f)
            ++playedAfter;
        // Two seconds more: the crossfade, the warm-up and the cabinet's fade-in are over.
        if (playedAfter > 2 * static_cast<int> (rate) / block)
            return true;
    }
    return false;
}

void playedChain (benchmark::State& state)
{
    const auto& device = devices()[static_cast<std::size_t> (state.range (0))];
    const double networkSeconds = networkShare (captureOf (device));

    kestruneamp::AmpProcessor processor (kestruneamp::editions::kestruneBass());
    int index = -1;
    const auto& list = processor.capturedBlock().devices();
    for (int i = 0; i < list.size(); ++i)
        if (list.getReference (i).displayName() == device.name)
            index = i;
    if (index < 0)
    {
        state.SkipWithError ("the device is not in the processor's list");
        return;
    }
    auto* choice = processor.parameters().getParameter ("preamp_device");
    choice->setValueNotifyingHost (choice->convertTo0to1 (static_cast<float> (index)));
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);

    BassLine signal;
    juce::AudioBuffer<float> buffer (2, block);
    if (! settle (processor, device.name, signal, buffer))
    {
        state.SkipWithError ("the capture or the cabinet never came in");
        return;
    }

    juce::MidiBuffer midi;
    const auto& load = processor.renderChain().published().load;
    std::array<double, kestruneamp::numStageSlots> shares {};
    const int blocks = seconds * static_cast<int> (rate) / block;
    double wall = 0.0, cpu = 0.0;
    long played = 0;
    for (auto _ : state)
    {
        const double wallStart = wallSeconds(), cpuStart = threadSeconds();
        for (int b = 0; b < blocks; ++b)
        {
            float* const* input = signal.next (block);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input[c], block);
            processor.processBlock (buffer, midi);
            for (int slot = 0; slot < kestruneamp::numStageSlots; ++slot)
                shares[static_cast<std::size_t> (slot)] += load.mean (slot);
        }
        wall += wallSeconds() - wallStart;
        cpu += threadSeconds() - cpuStart;
        played += blocks;
        state.SetIterationTime (wallSeconds() - wallStart);
    }

    const double audio = static_cast<double> (played) * block / rate;
    state.counters["realtime"] = audio / wall;
    state.counters["realtime_cpu"] = audio / cpu;
    state.counters["network_realtime"] = 1.0 / networkSeconds;
    state.counters["chain_over_network"] = (cpu / audio) / networkSeconds;
    for (int slot = 0; slot < kestruneamp::numStageSlots; ++slot)
        state.counters[std::string ("pct_") + kestruneamp::stageNames[static_cast<std::size_t> (slot)][0]] =
            shares[static_cast<std::size_t> (slot)] / static_cast<double> (played);
}
} // namespace

BENCHMARK (playedChain)->ArgName ("smaller")->Arg (0)->Arg (1)->UseManualTime()->Iterations (1)->Unit (benchmark::kSecond);

// The framework lives for exactly the benchmarks' run, and the devices are in place before the
// first processor scans for them.
int main (int argc, char** argv)
{
    const kestrune::bench::BenchHome home ("kestrune-played-chain");
    ::setenv ("XDG_DATA_DIRS", (home.root / "shared").c_str(), 1); // no factory devices
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto& product = kestruneamp::editions::kestruneBass();
    const auto folder = kestruneamp::device::DeviceLibrary::userFolder (product.name).getFullPathName().toStdString();
    for (const auto& device : devices())
    {
        const auto rig = kestrune::testing::rigTemplate ({ .rigId = device.name, .name = device.name, .captures = { "a.nam" } });
        kestrune::testing::writeRigFolder (folder, device.name, rig.dump(), { { "a.nam", captureOf (device) } });
    }

    return kestrune::bench::runBenchmarks (argc, argv);
}
