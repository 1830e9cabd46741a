// What the console face's animated widgets cost per repaint, each painted by the software renderer
// at its size on a face opened at 1024 wide (scale 0.6124), against a flat fill of the same image:
// the tuner face (repainted 30 times a second by design), a drive knob with its art and its lit
// ring (while its glow fades), the same while the knob is dragged, a level meter (30 Hz while the level moves), the emblem's hover light (60
// Hz while its glow moves) and the learn glass during a gate take (30 Hz). Aim: at most 1 ms each.
// The emblem's light comes from a glow picture kept per scale; the second case races the cached
// picture against rendering it afresh, as a paint at a new scale does.
//
// Counters: ms per paint and vs_fill (the paint over the flat fill).
#include "../support/BenchHome.h"
#include "../support/PaintAgainstFill.h"

#include "face/ArtKnob.h"
#include "face/Emblem.h"
#include "face/KnobRing.h"
#include "face/LearnGlass.h"
#include "face/SegmentMeter.h"
#include "face/TunerFace.h"

#include "analysis/TunerAnalysis.h"
#include "analysis/TunerModeState.h"
#include "analysis/TunerReadout.h"
#include "analysis/TunerTrack.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr float openingScale = 1024.0f / 1672.0f;

juce::Image knobArt()
{
    juce::Image art (juce::Image::ARGB, 240, 240, true, juce::SoftwareImageType());
    juce::Graphics g (art);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a6678u), 80.0f, 80.0f, juce::Colour (0xff1c1a22u), 220.0f, 220.0f, true));
    g.fillEllipse (20.0f, 20.0f, 200.0f, 200.0f);
    return art;
}

// The widgets as a console face shows them, in the states the cases paint.
struct Face
{
    Face()
    {
        track->pitchHz = 41.5f;
        track->cents = -7.0f;
        tuner.setSize (420, 34);

        knob.setBounds (15, 15, 140, 140);
        knob.value = 0.62f;
        knobParent.setSize (170, 170);
        knobParent.addAndMakeVisible (knob);
        knobParent.addAndMakeVisible (ring);
        ring.glow = 1.0f;

        meter.setSize (36, 260);
        meter.level = -12.0f;

        emblem.setBounds (0, 0, 130, 130);
        emblem.setTint (juce::Colour (0xff9778ffu));
        emblem.glow.position = 0.7f;

        glass.setSize (560, 160);
        gate.start();
        for (int i = 0; i < 60; ++i)
        {
            level = -60.0f + static_cast<float> (i % 11);
            gate.tick();
        }
    }

    const kestrune::bench::BenchHome home { "face-widgets" };
    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<kestruneamp::TunerTrack> track = std::make_unique<kestruneamp::TunerTrack>();
    std::unique_ptr<kestruneamp::TunerReadout> readout = std::make_unique<kestruneamp::TunerReadout>();
    std::unique_ptr<kestruneamp::TunerAnalysis> analysis = std::make_unique<kestruneamp::TunerAnalysis>();
    kestruneamp::TunerModeState mode;
    kestruneamp::face::TunerFace tuner { *track, *readout, *analysis, mode };

    juce::Image art = knobArt();
    juce::Component knobParent;
    kestruneamp::face::ArtKnob knob { &art, 0.35f, 0.85f, 0.12f };
    kestruneamp::face::KnobRing ring { knob, juce::Colour (0xff8b6cffu), { 85.0f, 85.0f }, 74.0f, 3.0f };

    kestruneamp::face::SegmentMeter meter { {} };

    kestruneamp::face::Emblem emblem { { { 0.0f, 0.0f }, { 130.0f, 0.0f }, { 130.0f, 130.0f }, { 0.0f, 130.0f } },
                                       { 20.0f, 20.0f, 90.0f, 91.6f } };

    kestruneamp::AmpProcessor processor { kestruneamp::editions::cindralBass() };
    std::atomic<float> level { -90.0f };
    kestruneamp::HumAnalysis hum;
    kestruneamp::GateLearner gate { processor.parameters(), level };
    kestruneamp::HumLearner humLearner { kestruneamp::editions::cindralBass(), hum, level };
    kestruneamp::face::LearnGlass glass { gate, humLearner };
};

Face& face()
{
    static Face shared;
    return shared;
}

juce::Component& widget (int which)
{
    auto& f = face();
    switch (which)
    {
        case 0:
            return f.tuner;
        case 1:
            return f.knobParent;
        case 2:
            return f.meter;
        case 3:
            return f.emblem;
        default:
            return f.glass;
    }
}

// Range 0: 0 the tuner face, 1 the knob with its ring, 2 the meter, 3 the emblem light, 4 the
// learn glass.
void widgetPaint (benchmark::State& state)
{
    auto& component = widget (static_cast<int> (state.range (0)));
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (component.getWidth()) * openingScale),
                       juce::roundToInt (static_cast<float> (component.getHeight()) * openingScale), true, juce::SoftwareImageType());
    kestrune::bench::paintAgainstFill (state, image, [&component] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (openingScale));
        component.paintEntireComponent (g, true);
    });
}

// The knob and its ring while the knob is dragged: the ring's arc, and so its glow, change at every
// paint (its halo stays).
void ringFollowingADrag (benchmark::State& state)
{
    auto& f = face();
    juce::Image image (juce::Image::ARGB, juce::roundToInt (170.0f * openingScale), juce::roundToInt (170.0f * openingScale), true,
                       juce::SoftwareImageType());
    auto step = 0;
    kestrune::bench::paintAgainstFill (state, image, [&] (juce::Graphics& g) {
        f.knob.value = f.ring.shownValue = 0.3f + 0.001f * static_cast<float> (++step % 400);
        g.addTransform (juce::AffineTransform::scale (openingScale));
        f.knobParent.paintEntireComponent (g, true);
    });
}

// Range 0: 1 takes the cached picture, 0 renders it afresh (a new scale every time).
void emblemGlowPicture (benchmark::State& state)
{
    auto& emblem = face().emblem;
    const auto cached = state.range (0) == 1;
    auto scale = openingScale;
    for (auto _ : state)
    {
        if (! cached)
            scale = scale == openingScale ? openingScale + 0.002f : openingScale;
        benchmark::DoNotOptimize (emblem.render (scale).getWidth());
    }
}
} // namespace

BENCHMARK (widgetPaint)->DenseRange (0, 4)->Unit (benchmark::kMillisecond);
BENCHMARK (ringFollowingADrag)->Unit (benchmark::kMillisecond);
BENCHMARK (emblemGlowPicture)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);
