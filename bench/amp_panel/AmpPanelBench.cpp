// What one refresh of the AMP block costs when the device changes: the panel rebuilds the device
// menu tree, the plate, the selectors and the tone switches of a library of 100 generated
// devices (ten families of five channels and 50 devices of their own). The reference is the menu
// tree built alone from the same list, the least a refresh does.
//
// Counters: ms per refresh, and tree_share (the menu tree's share of it).
#include "../support/FrameShare.h"
#include "RigPackWriter.h"

#include "faceplate/CapturedBlockPanel.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace
{
struct Library
{
    Library()
    {
        const auto& product = kestruneamp::editions::kestruneBass();
        const auto folder = kestruneamp::device::DeviceLibrary::userFolder (product.name).getFullPathName().toStdString();
        for (int i = 0; i < 100; ++i)
        {
            const auto name = "Device " + std::to_string (i);
            const auto family = i < 50 ? "Family " + std::to_string (i / 5) : std::string();
            kestrune::testing::writeRigFolder (folder, name,
                                               kestrune::testing::rigTemplate ({ .rigId = "dev-" + std::to_string (i),
                                                                                 .name = name,
                                                                                 .family = family }));
        }
        processor = std::make_unique<kestruneamp::AmpProcessor> (product);
        processor->stopTimer();
        auto& published = processor->renderChain().published();
        panel = std::make_unique<kestruneamp::CapturedBlockPanel> (
            *processor, processor->capturedBlock(), "Amp", "preamp", 0,
            published.spectrumTaps[kestruneamp::RenderChain::ampOutTap],
            published.spectrumTaps[kestruneamp::RenderChain::ampBeforeEqTap]);
        panel->setSize (1130, 260);
    }

    ~Library()
    {
        panel.reset();
        processor.reset();
    }

    const kestrune::bench::ScopedHome home { "amp-panel" };
    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<kestruneamp::AmpProcessor> processor;
    std::unique_ptr<kestruneamp::CapturedBlockPanel> panel;
};

Library& library()
{
    static Library shared;
    return shared;
}

double treeMs = 0.0;

void menuTree (benchmark::State& state)
{
    const auto& devices = library().processor->capturedBlock().devices();
    treeMs = kestrune::bench::meanMs (state, [&] { benchmark::DoNotOptimize (kestruneamp::device::DeviceLibrary::buildFolders (devices)); });
    state.counters["ms"] = treeMs;
}

void refreshDevice (benchmark::State& state)
{
    auto& panel = *library().panel;
    const double ms = kestrune::bench::meanMs (state, [&] { panel.refreshDevice(); });
    state.counters["ms"] = ms;
    state.counters["tree_share"] = treeMs > 0.0 ? treeMs / ms : 0.0;
    state.counters["devices"] = library().processor->capturedBlock().devices().size();
}
} // namespace

BENCHMARK (menuTree)->Unit (benchmark::kMillisecond);
BENCHMARK (refreshDevice)->Unit (benchmark::kMillisecond);
