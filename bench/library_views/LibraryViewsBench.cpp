// How much of a 30 Hz frame (33.3 ms) the setup panel's library work takes on the message thread:
// a rebuild of the impulse-response tree over 1,000 files in 50 folders (aim: under half a
// frame), a rebuild of the device list over 100 rig packs (aim: under half a frame), and one paint
// of the whole panel at the editor's opening size (aim: under a tenth of a frame). References in the
// same run: a bare recursive listing of the same folder, and a flat fill of the same image.
//
// Counters: ms per call and frame_share (ms / 33.3).
#include "faceplate/DeviceListView.h"
#include "faceplate/IrTreeView.h"
#include "faceplate/SetupLibrary.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "../support/FrameShare.h"

#include "RigPackWriter.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
namespace fs = std::filesystem;

// A home with the filled folders and the panel, built once for every case.
struct Library
{
    Library()
    {
        fs::create_directories (home);
        ::setenv ("HOME", home.c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        for (int folder = 0; folder < 50; ++folder)
            for (int file = 0; file < 20; ++file)
            {
                const auto path = irs() / ("Folder " + std::to_string (folder)) / ("Cab " + std::to_string (file) + ".wav");
                fs::create_directories (path.parent_path());
                std::ofstream (path) << "RIFF";
            }
        for (int pack = 0; pack < 100; ++pack)
            kestrune::testing::writeRigFolder (home / "data" / "Vashtrel" / "KestruneBass" / "Devices", "Rig " + std::to_string (pack),
                                               kestrune::testing::rigTemplate ({ .rigId = "rig" + std::to_string (pack) }));
        processor = std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::editions::kestruneBass());
        panel = std::make_unique<kestruneamp::SetupPanel> (*processor, kestruneamp::makeSetupLibrary (*processor));
        panel->setSize (1230, 712);
        panel->setVisible (true);
        tree = std::make_unique<kestruneamp::IrTreeView> ("Bass IRs");
        tree->setSize (688, 206);
        devices = std::make_unique<kestruneamp::DeviceListView> ("KestruneBass", kestruneamp::device::DeviceLibrary::unspecified);
        devices->setSize (688, 206);
    }

    ~Library()
    {
        devices.reset();
        tree.reset();
        panel.reset();
        processor.reset();
        fs::remove_all (home);
    }

    fs::path irs() const { return home / "data" / "Vashtrel" / "Bass IRs"; }

    const fs::path home = fs::temp_directory_path() / ("library-views-" + std::to_string (::getpid()));
    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<kestruneamp::AmpProcessor> processor;
    std::unique_ptr<kestruneamp::SetupPanel> panel;
    std::unique_ptr<kestruneamp::IrTreeView> tree;
    std::unique_ptr<kestruneamp::DeviceListView> devices;
};

Library& library()
{
    static Library shared;
    return shared;
}

void treeRebuild (benchmark::State& state)
{
    auto& tree = *library().tree;
    kestrune::bench::timeFrameShare (state, [&tree] { tree.rebuild(); });
}

void bareListing (benchmark::State& state)
{
    const auto folder = library().irs();
    kestrune::bench::timeFrameShare (state, [&folder] {
        int count = 0;
        for (const auto& entry : fs::recursive_directory_iterator (folder))
            count += entry.is_regular_file() ? 1 : 0;
        benchmark::DoNotOptimize (count);
    });
}

void deviceListRebuild (benchmark::State& state)
{
    auto& devices = *library().devices;
    kestrune::bench::timeFrameShare (state, [&devices] { devices.rebuild(); });
}

void panelPaint (benchmark::State& state)
{
    auto& panel = *library().panel;
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());
    kestrune::bench::timeFrameShare (state, [&] {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    });
}

void flatFill (benchmark::State& state)
{
    const auto& panel = *library().panel;
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());
    kestrune::bench::timeFrameShare (state, [&] {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff08080du));
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    });
}
} // namespace

BENCHMARK (treeRebuild)->Unit (benchmark::kMillisecond);
BENCHMARK (bareListing)->Unit (benchmark::kMillisecond);
BENCHMARK (deviceListRebuild)->Unit (benchmark::kMillisecond);
BENCHMARK (panelPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (flatFill)->Unit (benchmark::kMillisecond);
