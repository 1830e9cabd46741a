// What the editor's 30 Hz instruments cost per repaint: the tuner strip's needle face, an IN column
// with its bar, peak line and grip, and the learn overlay with a running gate learn, each painted
// by the software renderer at its size in the editor. The reference is a flat fill of the same
// image. Aim: at most 1 ms per paint. The devices panel case builds, merges, titles, sorts and lays
// out the rows of 500 packs, as each opening of the panel does.
//
// Counters: ms per paint (or per rebuild) and fill_ratio (the paint over the flat fill).
#include "../support/EditorWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
// The editor window with a held note, a level on the columns and a gate learn forty ticks in.
struct Window : kestrune::bench::EditorWindow
{
    Window() : EditorWindow ("instruments")
    {
        auto& track = const_cast<kestruneamp::TunerTrack&> (processor->tuner().track);
        track.pitchHz = 41.5f;
        track.cents = -7.0f;
        auto& meters = processor->renderChain().published().meters;
        meters.inputLevelDb = -18.0f;
        editor->inColumnView().timerCallback();
        meters.inputLevelDb = -30.0f;
        for (int i = 0; i < 5; ++i)
            editor->inColumnView().timerCallback();
        editor->gateConsoleView().handleResult (kestruneamp::GateConsole::learn, std::nullopt);
        for (int tick = 1; tick <= 40; ++tick)
        {
            meters.inputLevelDb = -70.0f + static_cast<float> (tick % 9);
            editor->gateConsoleView().learner.tick();
        }
    }
};

Window& window()
{
    static Window shared;
    return shared;
}

juce::Component& part (int which)
{
    auto& editor = *window().editor;
    switch (which)
    {
        case 0:
            return editor.tunerStripView();
        case 1:
            return editor.inColumnView();
        default:
            return editor.learnOverlayView();
    }
}

template <typename Paint>
double msPerPaint (benchmark::State& state, juce::Image& image, Paint&& paint)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        juce::Graphics g (image);
        paint (g);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    return 1000.0 * seconds / static_cast<double> (state.iterations());
}

// Range 0: 0 the tuner strip, 1 the IN column, 2 the learn overlay.
void instrumentPaint (benchmark::State& state)
{
    auto& component = part (static_cast<int> (state.range (0)));
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    const double ms = msPerPaint (state, image, [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
    // The flat fill of the same image, timed outside the loop's count.
    double fill = 0.0;
    constexpr int fills = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < fills; ++i)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff08080du));
    }
    fill = 1000.0 * std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / fills;
    state.counters["ms"] = ms;
    state.counters["fill_ratio"] = fill > 0.0 ? ms / fill : 0.0;
}

// The rows of 500 packs: a quarter of them further packs of a device already listed.
void devicesPanelRows (benchmark::State& state)
{
    juce::Array<kestruneamp::DisclaimerPanel::Pack> packs;
    for (int i = 0; i < 500; ++i)
    {
        kestruneamp::DisclaimerPanel::Pack p;
        p.name = "Maker" + juce::String (i % 375 % 40) + " Model " + juce::String (i % 375);
        p.alias = "Channel " + juce::String (i % 4);
        p.factory = i % 3 == 0;
        p.toneType = i % 5;
        wendmark::rigplayer::RigUnit unit;
        unit.kind = wendmark::rigplayer::RigUnit::nam;
        unit.gear.make = "Maker" + std::to_string (i % 375 % 40);
        unit.gear.model = "Model " + std::to_string (i % 375);
        unit.gear.serial_number = std::to_string (i % 375);
        unit.gear.year = 1960 + i % 50;
        for (int c = 0; c < 4; ++c)
        {
            wendmark::rigplayer::CaptureFile file;
            file.file = "capture" + std::to_string (c) + ".nam";
            unit.captures.files.push_back (file);
        }
        p.rig.chain.push_back (unit);
        packs.add (p);
    }
    kestruneamp::DisclaimerPanel panel ("KestruneBass");
    panel.setSize (1230, 712);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        panel.setPacks (packs);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (panel.table().rowHits.size());
    }
    state.counters["ms"] = 1000.0 * seconds / static_cast<double> (state.iterations());
    state.counters["rows"] = static_cast<double> (panel.table().rowHits.size());
}
} // namespace

BENCHMARK (instrumentPaint)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (devicesPanelRows)->Unit (benchmark::kMillisecond);
