// What the console's picture costs the message thread in the opening window of 1024 × 576 (the
// face at 1024/1672 of its design size, software renderer): a repaint from a warm cache, which only
// draws the cached image, and a rebuild of the cache, which runs the edition's drawing again (here
// a dashboard drawn scaled onto the face, as the editions' pictures start). Reference in the same
// run: a flat fill of the same window image.
//
// Counters: ms (per paint), vs_fill (its time over the fill's) and frame_share (its share of a 30 Hz
// frame; aim for the warm repaint: at most 0.05).
#include "../support/OpeningWindow.h"
#include "Dashboards.h"
#include "face/Picture.h"

#include <benchmark/benchmark.h>

namespace
{
// A face picture that draws a generated dashboard over the whole face; with a changing stamp every
// paint rebuilds its cache.
struct DashboardPicture : kestruneamp::face::Picture
{
    DashboardPicture()
        : art (kestruneamp::editionart::cindralDashboard())
    {
        setSize (designWidth, designHeight);
    }

    void paintPicture (juce::Graphics& g, float) override
    {
        g.drawImage (art, juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (designWidth), static_cast<float> (designHeight)));
    }
    int paintStamp() const override { return changing ? ++stamp : 0; }

    juce::Image art;
    bool changing = false;
    mutable int stamp = 0;
};

void paintWindow (benchmark::State& state, bool rebuild)
{
    DashboardPicture picture;
    picture.changing = rebuild;
    kestrune::bench::paintOpeningWindow (state, picture, [] {});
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
