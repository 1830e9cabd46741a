// How long a musician waits after choosing another device until its capture plays at full level:
// a processor at 48 kHz in blocks of 128 with its 30 Hz timer and message loop running switches
// between two rig folders. Each iteration measures the wall time from the device parameter's
// change until the new model is live for the audio thread, with the audio side's request posted
// on the first block boundary after the unit changed (in the player the selection loaded), then
// adds what the audio thread plays before the new capture is at full level: one block to take the
// switch, the warm-up (or the successor's least time on the live input, when that is longer) and
// the crossfade from the device heard until then.
//
// Counters: ms_to_live (message side), ms_to_full_level (the figure that matters; aim: under 200).
#include "RigPackWriter.h"

#include "capture/MinimumPhaseFir.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

void deviceChange (benchmark::State& state)
{
    const auto home = std::filesystem::temp_directory_path() / ("device-change-" + std::to_string (::getpid()));
    std::filesystem::create_directories (home);
    ::setenv ("HOME", home.c_str(), 1);
    const juce::ScopedJuceInitialiser_GUI framework;

    const auto& product = kestruneamp::editions::kestruneBass();
    const auto devices = kestruneamp::device::DeviceLibrary::userFolder (product.name).getFullPathName().toStdString();
    for (const char* name : { "One", "Two" })
        kestrune::testing::writeRigFolder (devices, name, kestrune::testing::rigTemplate ({ .rigId = name, .name = name, .captures = { "a.nam", "b.nam" } }));

    double toLive = 0.0, toFull = 0.0;
    {
        kestruneamp::AmpProcessor processor (product);
        processor.prepareToPlay (rate, block);
        auto* device = processor.parameters().getParameter ("preamp_device");
        auto& captured = processor.capturedBlock();
        int choice = 0;

        for (auto _ : state)
        {
            choice = 1 - choice;
            const auto start = std::chrono::steady_clock::now();
            auto nextBlock = start;
            device->setValueNotifyingHost (device->convertTo0to1 (static_cast<float> (choice)));
            captured.player().takePendingInstall();

            for (;;)
            {
                // The player the selection loads, once the timer has made it.
                auto& player = captured.player();
                const auto& cells = player.handOver();
                if (captured.selectedIndex() == choice && cells.install.pending.load())
                    break;
                const auto now = std::chrono::steady_clock::now();
                if (now >= nextBlock)
                {
                    // The audio side's block: once the new unit is in, it asks for slot A's model.
                    nextBlock += std::chrono::microseconds (static_cast<long> (1.0e6 * block / rate));
                    if (captured.selectedIndex() == choice && player.appliedUnit().active && cells.wanted.modelA.load() != 0)
                        player.postLoadRequest (cells.wanted.modelA.load(), 0);
                }
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
            const auto& player = captured.player();
            const double warm = std::max (static_cast<double> (player.handOver().install.prewarm.load()), static_cast<double> (wendmark::rigplayer::minimumPhaseFirLength));
            const double live = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            const double audio = (block + warm + static_cast<double> (player.hostSetup().crossfadeSamples)) / rate;
            state.SetIterationTime (live + audio);
            toLive += live;
            toFull += live + audio;
        }
    }
    const auto n = static_cast<double> (state.iterations());
    state.counters["ms_to_live"] = 1000.0 * toLive / n;
    state.counters["ms_to_full_level"] = 1000.0 * toFull / n;
    std::filesystem::remove_all (home);
}
} // namespace

BENCHMARK (deviceChange)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
