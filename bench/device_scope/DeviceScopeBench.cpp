// How much of a 60 Hz frame one paint of each device scope view takes (budget: 2 ms, 12 % of the
// frame), at the AMP block's picture size (480 x 200) and at the expanded picture (1100 x 440),
// painted by the software renderer into an image. Each iteration also fills the same image flat, so
// "vs_fill" is a ratio that survives a noisy machine. The tone analyser's frame (three FFTs of 16,384,
// 4,096 and 1,024 points; budget 2 ms, 6 % of a 30 Hz frame) races the chain's real FFT of 16,384
// points in the same loop ("vs_real_fft").
#include "faceplate/DeviceScope.h"

#include "../support/PaintAgainstFill.h"
#include "chain/AlignedFloats.h"
#include "chain/AmpScopeFeed.h"
#include "chain/RealFft.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double frame60Ms = 1000.0 / 60.0;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// A feed that has run a few seconds of a softly clipped bass note, a tap with a frame of each
// order, and a device plate with a photo.
struct Scene
{
    Scene()
    {
        // The framework stays up until the process ends: shutting it down from a static's
        // destructor would run after the faceplate typeface and other statics are gone.
        static const bool framework = (juce::initialiseJuce_GUI(), true);
        juce::ignoreUnused (framework);
        feed->prepare (48000.0);
        std::vector<float> in (512), out (512);
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int block = 0; block < 300; ++block)
        {
            for (std::size_t i = 0; i < in.size(); ++i)
            {
                const double t = static_cast<double> (block * 512 + static_cast<int> (i)) / 48000.0;
                in[i] = 0.3f * static_cast<float> (std::sin (2.0 * std::numbers::pi * 55.0 * t)) + 0.01f * noise (rng);
                out[i] = std::tanh (3.0f * in[i]);
            }
            feed->feed (in.data(), out.data(), 512);
        }
        for (std::size_t i = 0; i < tap->frame.size(); ++i)
            tap->frame[i] = std::tanh (0.9f * static_cast<float> (std::sin (0.007 * static_cast<double> (i)))) + 0.01f * noise (rng);

        photo = juce::Image (juce::Image::ARGB, 1200, 900, true);
        juce::Graphics g (photo);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9778ff), 0.0f, 0.0f, juce::Colour (0xffff8a3d), 1200.0f, 900.0f, false));
        g.fillAll();
    }

    std::unique_ptr<kestruneamp::AmpScopeFeed> feed = std::make_unique<kestruneamp::AmpScopeFeed>();
    std::unique_ptr<kestruneamp::LiveSpectrum::Tap> tap = std::make_unique<kestruneamp::LiveSpectrum::Tap>();
    juce::Image photo;
};

Scene& scene()
{
    static Scene shared;
    return shared;
}

// The scope variants: mode, and for TONE the spectrum source.
enum Variant
{
    shape,
    envelope,
    transfer,
    toneLive,
    toneAnalyser,
    tonePlain,
    wave,
    device,
    photo,
    numVariants
};

std::unique_ptr<kestruneamp::DeviceScope> makeScope (int variant, int w, int h)
{
    auto& s = scene();
    auto scope = std::make_unique<kestruneamp::DeviceScope> (*s.feed, [] (double hz) {
        return 6.0 * std::exp (-std::pow (std::log (hz / 300.0), 2.0)) - 3.0 * std::exp (-std::pow (std::log (hz / 3000.0), 2.0));
    });
    static const int modes[] = { 0, 1, 2, 3, 3, 3, 4, 5, 6 };
    scope->mode = modes[variant];
    scope->setSize (w, h);
    scope->setVisible (true);
    if (variant == toneLive || variant == toneAnalyser)
    {
        scope->tap = s.tap.get();
        scope->wantedOrder = variant == toneLive ? 11 : 14;
        for (int frame = 0; frame < 4; ++frame)
        {
            s.tap->frameSize = 1 << scope->wantedOrder;
            s.tap->order = scope->wantedOrder;
            s.tap->ready.store (1);
            scope->tick();
        }
    }
    if (variant == device || variant == photo)
    {
        scope->circuit = { { kestruneamp::tubeKind, 3 }, { kestruneamp::transformerKind, 1 }, { kestruneamp::icKind, 2 } };
        scope->headingLines = { "BLUE SLATE 300", "NORTHWIND", "TUBE:3, TRANSFORMER, IC:2", "5 CAPTURES ON THE DIAL" };
        scope->factLines = { "1974, SN 0412", "DESIGNED IN OHIO", "CAPTURED BY THE WORKSHOP" };
        scope->photoImage = s.photo;
    }
    return scope;
}

void scopePaint (benchmark::State& state)
{
    const auto variant = static_cast<int> (state.range (0));
    const int w = static_cast<int> (state.range (1)), h = static_cast<int> (state.range (2));
    auto scope = makeScope (variant, w, h);
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        scope->paintEntireComponent (g, true); // the wave view asks for its columns, the photo is scaled
    }
    std::vector<float> in (256, 0.1f), out (256, 0.2f);
    scene().feed->feed (in.data(), out.data(), 256);

    const double ms = kestrune::bench::paintAgainstFill (state, image, [&] (juce::Graphics& g) { scope->paintEntireComponent (g, true); });
    state.counters["frame_share"] = ms / frame60Ms;
}

void scopeSizes (benchmark::internal::Benchmark* b)
{
    for (int v = 0; v < numVariants; ++v)
        for (const auto& [w, h] : { std::pair { 480, 200 }, std::pair { 1100, 440 } })
            b->Args ({ v, w, h });
}

// One tone analyser frame against the chain's real FFT of the frame's length, in the same loop.
void toneAnalyserFrame (benchmark::State& state)
{
    constexpr int n = kestruneamp::ToneAnalyser::inputSize;
    auto analyser = std::make_unique<kestruneamp::ToneAnalyser>();
    std::vector<float> frame (n);
    for (int i = 0; i < n; ++i)
        frame[static_cast<std::size_t> (i)] = static_cast<float> (0.5 * std::sin (0.01 * i) + 0.25 * std::sin (0.37 * i));
    kestruneamp::RealFft fft;
    fft.init (n);
    kestruneamp::AlignedFloats input (n), spectrum (n);
    analyser->input = frame;
    analyser->analyse (14);

    double analyserMs = 0.0, fftMs = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        std::copy (frame.begin(), frame.end(), analyser->input.begin());
        analyser->analyse (14);
        analyserMs += msSince (start);
        start = Clock::now();
        std::copy (frame.begin(), frame.end(), input.begin());
        fft.forward (input.data(), spectrum.data());
        fftMs += msSince (start);
        benchmark::DoNotOptimize (analyser->smoothedPrefix (0, 1));
        benchmark::DoNotOptimize (spectrum.data());
    }
    const auto iterations = static_cast<double> (state.iterations());
    state.counters["ms"] = analyserMs / iterations;
    state.counters["frame_share"] = analyserMs / iterations / (1000.0 / 30.0);
    state.counters["real_fft_ms"] = fftMs / iterations;
    state.counters["vs_real_fft"] = analyserMs / std::max (fftMs, 1e-9);
}
} // namespace

BENCHMARK (scopePaint)->Apply (scopeSizes)->Unit (benchmark::kMillisecond);
BENCHMARK (toneAnalyserFrame)->Unit (benchmark::kMillisecond);
