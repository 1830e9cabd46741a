// What edition B's amp picture costs the message thread in the console's opening window of
// 1024 × 576 (the face at 1024/1672 of its design size, software renderer), with the generated
// dashboard and the panel half lit, so that the lettering runs all three passes (shadow, blurred
// glow, ink): a repaint from a warm cache, and a rebuild of the cache, which the glow forces each
// time it moves by a 64th. Reference in the same run: a flat fill of the same window image.
//
// Counters: ms (per paint), vs_fill (its time over the fill's) and frame_share (its share of a 30 Hz
// frame; aims: a rebuild at most 0.5, a warm repaint at most 0.25).
#include "../support/FrameShare.h"
#include "../support/PaintAgainstFill.h"
#include "Dashboards.h"
#include "editions/b/Cabin.h"
#include "face/EditionFaces.h"

#include <benchmark/benchmark.h>

namespace
{
juce::Image generatedDashboard()
{
    return kestruneamp::editionart::dashboard (kestruneamp::quor::facePlaces(),
                                               { juce::Colour (0xFF4A4D50u), juce::Colour (0xFF2C2E30u), juce::Colour (0xFFFF8A3Du), juce::Colour (0xFF151617u), { 0.0f, 0.0f, 1672.0f, 520.0f }, true });
}

void paintWindow (benchmark::State& state, bool rebuild)
{
    const auto dashboard = generatedDashboard();
    kestruneamp::quor::Cabin cabin { dashboard };
    cabin.setSize (kestruneamp::face::Picture::designWidth, kestruneamp::face::Picture::designHeight);
    cabin.glow = 0.5f;
    juce::Image window (juce::Image::ARGB, 1024, 576, true, juce::SoftwareImageType());
    const auto scale = 1024.0f / static_cast<float> (kestruneamp::face::Picture::designWidth);
    bool flip = false;
    const auto paint = [&] (juce::Graphics& g) {
        if (rebuild)
            cabin.glow = (flip = ! flip) ? 0.5f : 0.5f + 1.0f / 64.0f; // a new stamp each paint
        g.addTransform (juce::AffineTransform::scale (scale));
        cabin.paint (g);
    };
    {
        juce::Graphics g (window);
        paint (g); // warms the cache and the typefaces
    }
    const auto ms = kestrune::bench::paintAgainstFill (state, window, paint);
    state.counters["frame_share"] = ms / kestrune::bench::frameMs;
}

void warmRepaint (benchmark::State& state)
{
    paintWindow (state, false);
}

void cacheRebuild (benchmark::State& state)
{
    paintWindow (state, true);
}
} // namespace

BENCHMARK (warmRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (cacheRebuild)->Unit (benchmark::kMillisecond);
