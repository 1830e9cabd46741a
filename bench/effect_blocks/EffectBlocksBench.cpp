// What the faceplate's effect blocks cost on the message thread: one paint of each block (the
// delay, reverb, chorus and envelope blocks of the bass faceplate at 1130 × 588, each with
// something to show) and one render of the reverb picture's tail, which the block's timer runs at
// most once per 30 Hz tick. The reference is a flat fill of an image of the reverb block's size.
//
// Counters: ms per paint or render, and frame_share (its share of a 33.3 ms frame; aim: at most
// 3 % for a block's paint).
#include "../support/FrameShare.h"
#include "faceplate/FaceplateView.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace
{
// A processor and its faceplate in a home of their own, built once for every case.
struct Plate
{
    Plate()
    {
        processor = std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::editions::kestruneBass());
        for (const auto& [id, value] : { std::pair { "octave_present", 1.0f }, { "filter_present", 1.0f }, { "chorus_present", 1.0f }, { "delay_present", 1.0f }, { "reverb_present", 1.0f }, { "reverb_mix", 45.0f }, { "chorus", 0.6f }, { "filter", 0.7f } })
        {
            auto* p = processor->parameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
        view = std::make_unique<kestruneamp::FaceplateView> (*processor);
        view->setSize (1130, 588);
        auto& published = processor->renderChain().published();
        published.chorusView.prepare (48000.0);
        published.chorusView.advance (false, 48000, false, 0.6f, 1.5f);
        published.chorusView.advance (false, 240 * 41, true, 0.6f, 1.5f);
        view->chorusBlock()->picture.readRing (published.chorusView.writeCount());
        view->reverbBlock().renderTailIfStale();
    }

    ~Plate()
    {
        view.reset();
        processor.reset();
    }

    const kestrune::bench::ScopedHome home { "effect-blocks" };
    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<kestruneamp::AmpProcessor> processor;
    std::unique_ptr<kestruneamp::FaceplateView> view;
};

Plate& plate()
{
    static Plate shared;
    return shared;
}

juce::Component& block (int which)
{
    auto& view = *plate().view;
    switch (which)
    {
        case 0: return view.delayBlock();
        case 1: return view.reverbBlock();
        case 2: return *view.chorusBlock();
        default: return *view.envelopeBlock();
    }
}

void blockPaint (benchmark::State& state)
{
    auto& c = block (static_cast<int> (state.range (0)));
    juce::Image image (juce::Image::ARGB, std::max (c.getWidth(), 1), std::max (c.getHeight(), 1), true,
                       juce::SoftwareImageType());
    state.SetLabel (c.getName().isNotEmpty() ? c.getName().toStdString() : std::to_string (state.range (0)));
    kestrune::bench::timeFrameShare (state, [&] {
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    });
}

void tailRender (benchmark::State& state)
{
    auto& reverb = plate().view->reverbBlock();
    kestrune::bench::timeFrameShare (state, [&reverb] {
        reverb.refreshPicture();
        reverb.renderTailIfStale();
        benchmark::DoNotOptimize (reverb.tailLevels().data());
    });
}

void flatFill (benchmark::State& state)
{
    auto& c = plate().view->reverbBlock();
    juce::Image image (juce::Image::ARGB, std::max (c.getWidth(), 1), std::max (c.getHeight(), 1), true,
                       juce::SoftwareImageType());
    kestrune::bench::timeFrameShare (state, [&image] {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff08080du));
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    });
}
} // namespace

// 0 delay, 1 reverb, 2 chorus, 3 envelope.
BENCHMARK (blockPaint)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);
BENCHMARK (tailRender)->Unit (benchmark::kMillisecond);
BENCHMARK (flatFill)->Unit (benchmark::kMillisecond);
