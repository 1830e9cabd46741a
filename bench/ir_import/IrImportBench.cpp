// What the impulse-response import and the cabinet's wave view cost on the message thread:
// - archiveImport: a zip of 100 responses (0.5 s, 48 kHz, 24-bit stereo, deflated) unpacked into
//   a fresh folder with a progress report per entry (aim: under 1 s); copy_ratio is its time over
//   a plain copy of the archive file in the same run;
// - waveLoad20s: a 20 s response (48 kHz, 24-bit stereo) decoded into the view with its envelope
//   and info lines (aim: under 50 ms, aim_share the part of it used);
// - spectraTickAndPaint: both analysers taking a fresh frame, then the view painted at 360 × 160
//   with the filters, the manual trim and both spectra (aim: under 15 % of a 30 Hz frame).
#include "IrFileBytes.h"
#include "cabir/IrImport.h"
#include "faceplate/EqSpectrumOverlay.h"
#include "faceplate/IrWaveView.h"
#include "kit/LiveSpectrum.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>

namespace
{
namespace fs = std::filesystem;
namespace kt = kestrune::testing;
constexpr double frameMs = 1000.0 / 30.0;

juce::MemoryBlock responseBytes (double seconds)
{
    const auto frames = static_cast<int> (seconds * 48000.0);
    std::vector<float> samples (static_cast<std::size_t> (frames));
    juce::Random random (7);
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t> (i)] = (random.nextFloat() - 0.5f) * std::exp (-static_cast<float> (i) / 4800.0f);
    return kt::wavBytes (samples, { 24, false, 2, 48000.0 });
}

juce::File asFile (const fs::path& path) { return juce::File (juce::String (path.string())); }

// The framework for the whole run, never shut down: statics made during the run (typefaces,
// caches) die before a static initialiser would, and its shutdown would then touch them.
void useFramework()
{
    static const bool framework = (juce::initialiseJuce_GUI(), true);
    juce::ignoreUnused (framework);
}

struct Scene
{
    Scene()
    {
        useFramework();
        fs::create_directories (home);
        juce::ZipFile::Builder builder;
        const auto response = responseBytes (0.5);
        for (int i = 0; i < 100; ++i)
            builder.addEntry (new juce::MemoryInputStream (response, true), 6, "Pack/Cab " + juce::String (i) + ".wav", juce::Time());
        juce::FileOutputStream out (archive());
        builder.writeToStream (out, nullptr);
    }
    ~Scene() { fs::remove_all (home); }

    juce::File archive() const { return asFile (home / "Pack.zip"); }
    juce::File irs() const { return asFile (home / "IRs"); }

    const fs::path home = fs::temp_directory_path() / ("ir-import-bench-" + std::to_string (::getpid()));
};

Scene& shared()
{
    static Scene scene;
    return scene;
}

double secondsOf (const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

void archiveImport (benchmark::State& state)
{
    auto& scene = shared();
    double importing = 0.0, copying = 0.0;
    int reports = 0;
    for (auto _ : state)
    {
        importing += secondsOf ([&] {
            const int written = kestruneamp::importIrs (scene.archive(), scene.irs(), [&reports] (int, int) { ++reports; });
            benchmark::DoNotOptimize (written);
        });
        state.PauseTiming();
        copying += secondsOf ([&] { scene.archive().copyFileTo (scene.irs().getChildFile ("copy.zip")); });
        scene.irs().deleteRecursively();
        state.ResumeTiming();
    }
    const auto n = static_cast<double> (state.iterations());
    state.counters["s"] = importing / n;
    state.counters["copy_ratio"] = importing / std::max (copying, 1.0e-9);
    state.counters["reports"] = reports / n;
}

void waveLoad20s (benchmark::State& state)
{
    useFramework();
    const auto bytes = responseBytes (20.0);
    wendmark::appkit::IrWaveView view;
    view.setBounds (0, 0, 360, 160);
    double seconds = 0.0;
    for (auto _ : state)
        seconds += secondsOf ([&] { view.loadImpulseResponse (bytes.getData(), bytes.getSize()); });
    const double ms = 1000.0 * seconds / static_cast<double> (state.iterations());
    state.counters["ms"] = ms;
    state.counters["aim_share"] = ms / 50.0;
}

void spectraTickAndPaint (benchmark::State& state)
{
    useFramework();
    const auto bytes = responseBytes (1.0);
    wendmark::appkit::IrWaveView view;
    view.setBounds (0, 0, 360, 160);
    view.loadImpulseResponse (bytes.getData(), bytes.getSize());
    view.filterHandles = view.hpfOn = view.lpfOn = view.trimOn = view.manualTrim = view.shortInfo = true;
    view.trimFraction = 0.4f;

    kestruneamp::LiveSpectrum input, output;
    kestruneamp::LiveSpectrum::Tap tapIn, tapOut;
    view.overlayPainter = [&] (juce::Graphics& g, juce::Rectangle<float> area) {
        kestruneamp::drawEqSpectrum (g, area, input, 48000.0, juce::Colour (0xff7f93b5u), 0.14f, 0.3f, 12.0);
        kestruneamp::drawEqSpectrum (g, area, output, 48000.0, juce::Colour (0xffff8a3du), 0.18f, 0.55f, 12.0);
    };
    const auto fill = [] (kestruneamp::LiveSpectrum::Tap& tap, float hz) {
        tap.frameSize = 2048;
        tap.order = 11;
        for (int k = 0; k < 2048; ++k)
            tap.frame[static_cast<std::size_t> (k)] = 0.3f * std::sin (6.2831853f * hz * static_cast<float> (k) / 48000.0f);
        tap.ready.store (1);
    };

    juce::Image image (juce::Image::ARGB, 360, 160, true, juce::SoftwareImageType());
    double seconds = 0.0;
    for (auto _ : state)
    {
        fill (tapIn, 440.0f);
        fill (tapOut, 660.0f);
        seconds += secondsOf ([&] {
            input.tick (tapIn, 11);
            output.tick (tapOut, 11);
            juce::Graphics g (image);
            view.paintEntireComponent (g, true);
        });
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    const double ms = 1000.0 * seconds / static_cast<double> (state.iterations());
    state.counters["ms"] = ms;
    state.counters["frame_share"] = ms / frameMs;
}
} // namespace

BENCHMARK (archiveImport)->Unit (benchmark::kMillisecond);
BENCHMARK (waveLoad20s)->Unit (benchmark::kMillisecond);
BENCHMARK (spectraTickAndPaint)->Unit (benchmark::kMillisecond);
