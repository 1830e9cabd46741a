// What edition B's amp picture costs the message thread in the console's opening window of
// 1024 × 576 (the face at 1024/1672 of its design size, software renderer), with the generated
// dashboard and the panel half lit, so that the lettering runs all three passes (shadow, blurred
// glow, ink): a repaint from a warm cache, and a rebuild of the cache, which the glow forces each
// time it moves by a 64th. Reference in the same run: a flat fill of the same window image.
//
// Counters: ms (per paint), vs_fill (its time over the fill's) and frame_share (its share of a 30 Hz
// frame; aims: a rebuild at most 0.5, a warm repaint at most 0.25).
#include "../support/OpeningWindow.h"
#include "Dashboards.h"
#include "editions/b/Cabin.h"

#include <benchmark/benchmark.h>

namespace
{
juce::Image generatedDashboard()
{
    return kestruneamp::editionart::quorvaleDashboard (false);
}

void paintWindow (benchmark::State& state, bool rebuild)
{
    const auto dashboard = generatedDashboard();
    kestruneamp::quor::Cabin cabin { dashboard };
    cabin.setSize (kestruneamp::face::Picture::designWidth, kestruneamp::face::Picture::designHeight);
    cabin.glow = 0.5f;
    bool flip = false;
    kestrune::bench::paintOpeningWindow (state, cabin, [&] {
        if (rebuild)
            cabin.glow = (flip = ! flip) ? 0.5f + 1.0f / 64.0f : 0.5f; // a new stamp each paint
    });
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
