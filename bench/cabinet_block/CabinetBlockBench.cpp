// What the CAB IR block costs on the message thread, one core, as shares of a 30 Hz frame:
// - blockPaint: the whole block at 360 × 220 with a drawn cabinet, by the software renderer
//   (aim: under 10 % of the frame);
// - unchangedRefresh: the timer's refresh when the choice has not changed (aim: under 0.1 %);
// - rescanAndMenu: the menu build, with its rescan, of a user folder of 1,000 files in 10
//   sub-folders (aim: under half a frame).
// Counters: ms per call and frame_share.
#include "cabir/Cabinets.h"
#include "cabir/IrLibrary.h"
#include "faceplate/CabinetBlock.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "../support/FrameShare.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace
{
// A processor and its cabinet block in a home of their own, the user folder filled once.
struct Block
{
    Block()
    {
        std::filesystem::create_directories (home);
        ::setenv ("HOME", home.c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        processor = std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::editions::kestruneBass());
        processor->stopTimer();

        const auto folder = kestruneamp::device::IrLibrary::userFolder ("Bass IRs");
        for (int f = 0; f < 10; ++f)
            for (int i = 0; i < 100; ++i)
                folder.getChildFile ("Folder " + juce::String (f)).getChildFile ("Cab " + juce::String (i) + ".wav").create();

        block = std::make_unique<kestruneamp::CabinetBlock> (*processor);
        block->setBounds (0, 0, 360, 220);
        const auto& featured = kestruneamp::device::Cabinets::featured (1);
        if (! featured.empty())
            block->sketchView().show (&featured.front().state);
    }

    ~Block()
    {
        block.reset();
        processor.reset();
        std::filesystem::remove_all (home);
    }

    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("cabinet-block-" + std::to_string (::getpid()));
    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<kestruneamp::AmpProcessor> processor;
    std::unique_ptr<kestruneamp::CabinetBlock> block;
};

Block& shared()
{
    static Block b;
    return b;
}

void blockPaint (benchmark::State& state)
{
    auto& block = *shared().block;
    juce::Image image (juce::Image::ARGB, 360, 220, true, juce::SoftwareImageType());
    kestrune::bench::timeFrameShare (state, [&] {
        juce::Graphics g (image);
        block.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    });
}

void unchangedRefresh (benchmark::State& state)
{
    auto& block = *shared().block;
    block.refreshChoice (true, false);
    kestrune::bench::timeFrameShare (state, [&] { block.refreshChoice (false, false); });
}

void rescanAndMenu (benchmark::State& state)
{
    auto& block = *shared().block;
    kestrune::bench::timeFrameShare (state, [&] {
        std::vector<juce::File> files;
        std::vector<kestruneamp::device::Cabinets::Cabinet> presets;
        const auto menu = block.irMenu (files, presets);
        benchmark::DoNotOptimize (menu.getNumItems());
    });
}
} // namespace

BENCHMARK (blockPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (unchangedRefresh)->Unit (benchmark::kMicrosecond);
BENCHMARK (rescanAndMenu)->Unit (benchmark::kMillisecond);
