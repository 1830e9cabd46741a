// How long one paint of the EQ curve takes (budget: 1 ms) at the AMP block's picture size
// (480 x 200) and at the expanded picture (1100 x 440): grid, labels, the amp EQ's response over a
// designed bank with every band in use, and the seven handles, painted by the software renderer.
// Each iteration also fills the same image flat, so "vs_fill" is a ratio that survives a noisy
// machine. Cases (third argument): 0 the first paint after an EQ change (the response sampled
// again), 1 a repaint as the EQ section's 30 Hz spectra and the hover cause them (the response
// kept), 2 that repaint with the live spectra overlay of two settled analysers.
#include "faceplate/EqCurve.h"
#include "faceplate/EqSpectrumOverlay.h"

#include "../support/PaintAgainstFill.h"
#include "chain/AmpEq.h"
#include "kit/LiveSpectrum.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <memory>

namespace
{
struct Scene
{
    Scene()
    {
        // The framework stays up until the process ends: shutting it down from a static's
        // destructor would run after the faceplate typeface and other statics are gone.
        static const bool framework = (juce::initialiseJuce_GUI(), true);
        juce::ignoreUnused (framework);
        kestruneamp::EqSpec spec;
        spec.hpfOn = spec.lpfOn = spec.b3On = true;
        spec.hpfHz = 40.0;
        spec.hpfSlope = 24;
        spec.loDb = 4.0;
        spec.b1Db = -3.0;
        spec.b2Db = 2.5;
        spec.b3Db = -6.0;
        spec.hiDb = 3.0;
        eq.setRate (48000.0);
        eq.setChannelCount (1);
        eq.design (spec, true);
        for (auto* s : { &first, &second })
        {
            for (int i = 0; i < 2048; ++i)
                s->input[static_cast<std::size_t> (i)] = static_cast<float> (0.5 * std::sin (0.03 * i) + 0.1 * std::sin (0.7 * i));
            for (int frame = 0; frame < 8; ++frame)
                s->analyse (11);
        }
    }

    kestruneamp::AmpEq eq;
    kestruneamp::LiveSpectrum first, second;
};

Scene& scene()
{
    static Scene shared;
    return shared;
}

void eqCurvePaint (benchmark::State& state)
{
    const int w = static_cast<int> (state.range (0)), h = static_cast<int> (state.range (1));
    const bool changed = state.range (2) == 0, spectra = state.range (2) == 2;
    auto& s = scene();
    kestruneamp::EqCurve curve;
    curve.setSize (w, h);
    curve.response = [&s] (double hz) { return s.eq.responseDb (hz); };
    curve.keepsResponse = true;
    if (spectra)
        curve.paintOverlay = [&s] (juce::Graphics& g, juce::Rectangle<float> area) {
            kestruneamp::paintEqSpectra (g, area, s.first, s.second, nullptr, 48000.0);
        };
    const auto& spec = s.eq.spec();
    using C = kestruneamp::EqCurve;
    curve.handles.add ({ spec.loHz, spec.loDb, C::free, true, 0xff5ec8ff });
    curve.handles.add ({ spec.b1Hz, spec.b1Db, C::free, true, 0xff62d2a2 });
    curve.handles.add ({ spec.b2Hz, spec.b2Db, C::free, true, 0xffb388ff });
    curve.handles.add ({ spec.b3Hz, spec.b3Db, C::free, true, 0xff4dd0e1 });
    curve.handles.add ({ spec.hiHz, spec.hiDb, C::free, true, 0xfff06292 });
    curve.handles.add ({ spec.hpfHz, 0.0, C::filter, true, 0xffff8a3d });
    curve.handles.add ({ spec.lpfHz, 0.0, C::filter, true, 0xff9778ff });

    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    kestrune::bench::paintAgainstFill (state, image, [&] (juce::Graphics& g) {
        if (changed)
            curve.responseChanged();
        curve.paintEntireComponent (g, true);
    });
}

// The response alone over one point per pixel of the wide curve: what the paint spends on the EQ.
void eqResponse (benchmark::State& state)
{
    auto& s = scene();
    double sum = 0.0;
    for (auto _ : state)
        for (int x = 0; x < 1100; ++x)
            sum += s.eq.responseDb (20.0 * std::pow (1000.0, x / 1100.0));
    benchmark::DoNotOptimize (sum);
}
} // namespace

BENCHMARK (eqCurvePaint)
    ->Args ({ 480, 200, 0 })
    ->Args ({ 480, 200, 1 })
    ->Args ({ 480, 200, 2 })
    ->Args ({ 1100, 440, 0 })
    ->Args ({ 1100, 440, 1 })
    ->Args ({ 1100, 440, 2 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (eqResponse)->Unit (benchmark::kMicrosecond);
