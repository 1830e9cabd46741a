// How much of its frame each piece of the chrome around the version and the DSP load takes: the
// about panel's paint against a 24 Hz frame (its timer's rate; aim below 15 %), the load report's
// paint against a 15 Hz frame (aim below 10 %), and one footer tick against its 250 ms period (aim
// below 0.1 %). Paints go through the software renderer into an image of the component's size,
// every child included; the reference is a flat fill of the same image.
//
// Counters: ms per paint or tick and period_share (its share of the frame or tick period).
#include "chrome/AboutPanel.h"
#include "chrome/Footer.h"
#include "chrome/LoadBreakdown.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace
{
// A processor with its footer (which carries the badge) and a load report, in a home of their
// own, built once for every case.
struct Chrome
{
    Chrome()
    {
        std::filesystem::create_directories (home);
        ::setenv ("HOME", home.c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        processor = std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::editions::kestruneBass());
        processor->setRateAndBufferSizeDetails (48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
        footer = std::make_unique<kestruneamp::Footer> (*processor);
        footer->setSize (600, 26);
        panel = footer->versionBadge().makePanel();
        panel->inOverlay = true;
        report = std::make_unique<kestruneamp::LoadBreakdown> (*processor);

        // A report with a full history and every row busy.
        kestruneamp::StageTimes times {};
        for (auto& t : times)
            t = 2.0e5;
        times[kestruneamp::totalSlot] = 6.0e6;
        for (int i = 0; i < 400; ++i)
            processor->renderChain().published().load.update (times, 1600, 48000.0, 0.001);
    }

    ~Chrome()
    {
        report.reset();
        panel.reset();
        footer.reset();
        processor.reset();
        std::filesystem::remove_all (home);
    }

    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("about-chrome-" + std::to_string (::getpid()));
    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<kestruneamp::AmpProcessor> processor;
    std::unique_ptr<kestruneamp::Footer> footer;
    std::unique_ptr<wendmark::appkit::VersionBadge::Panel> panel;
    std::unique_ptr<kestruneamp::LoadBreakdown> report;
};

Chrome& chrome()
{
    static Chrome shared;
    return shared;
}

// Times one call per iteration and reports the mean in ms and as a share of the period.
template <typename Work>
void timeCalls (benchmark::State& state, double periodMs, Work&& work)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    const double ms = 1000.0 * seconds / static_cast<double> (state.iterations());
    state.counters["ms"] = ms;
    state.counters["period_share"] = ms / periodMs;
}

void paintInto (benchmark::State& state, juce::Component& component, double periodMs)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    timeCalls (state, periodMs, [&] {
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    });
}

void fillOf (benchmark::State& state, juce::Component& component, double periodMs)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    timeCalls (state, periodMs, [&] {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff111119u));
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    });
}

void aboutPanelPaint (benchmark::State& state)
{
    paintInto (state, *chrome().panel, 1000.0 / 24.0);
}

void aboutPanelFlatFill (benchmark::State& state)
{
    fillOf (state, *chrome().panel, 1000.0 / 24.0);
}

void loadReportPaint (benchmark::State& state)
{
    paintInto (state, *chrome().report, 1000.0 / 15.0);
}

void loadReportFlatFill (benchmark::State& state)
{
    fillOf (state, *chrome().report, 1000.0 / 15.0);
}

void footerTick (benchmark::State& state)
{
    auto& footer = *chrome().footer;
    timeCalls (state, 250.0, [&footer] { footer.tick(); });
}
} // namespace

BENCHMARK (aboutPanelPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (aboutPanelFlatFill)->Unit (benchmark::kMillisecond);
BENCHMARK (loadReportPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (loadReportFlatFill)->Unit (benchmark::kMillisecond);
BENCHMARK (footerTick)->Unit (benchmark::kMicrosecond);
