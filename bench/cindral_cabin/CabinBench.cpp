// What edition D's amp picture costs the message thread in the console's opening window of
// 1024 × 576 (the face at 1024/1672 of its design size, software renderer), over the generated
// dashboard: a repaint from a warm cache, and a rebuild of the cache (the whole corrected dashboard,
// about twenty cuts of the art and twenty engraved words), which happens on the first paint and when
// the window moves to a screen of another pixel scale. Reference in the same run: a flat fill of the
// same window image.
//
// Counters: ms (per paint), vs_fill (its time over the fill's) and frame_share (its share of a 30 Hz
// frame; aims: a warm repaint at most 0.25; a rebuild is reported).
#include "../support/OpeningWindow.h"
#include "Dashboards.h"
#include "EditionArt.h"
#include "editions/d/Art.h"
#include "editions/d/Cabin.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// The generated dashboard in a folder of its own that CINDRAL_ART_DIR names before the art is
// first loaded; removed at exit.
void useGeneratedArt()
{
    static const struct Folder
    {
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("cindral-bench-art", "");
        Folder()
        {
            const auto dashboard = kestruneamp::editionart::cindralDashboard();
            const auto bytes = kestruneamp::editionart::losslessWebp (dashboard);
            folder.createDirectory();
            folder.getChildFile ("dashboard.webp").replaceWithData (bytes.getData(), bytes.getSize());
            ::setenv ("CINDRAL_ART_DIR", folder.getFullPathName().toRawUTF8(), 1);
        }
        ~Folder() { folder.deleteRecursively(); }
    } art;
}

void paintWindow (benchmark::State& state, bool rebuild)
{
    useGeneratedArt();
    if (kestruneamp::cindral::artwork().dashboard.isNull())
    {
        state.SkipWithError ("the generated dashboard did not load");
        return;
    }
    kestruneamp::cindral::Cabin cabin;
    cabin.setSize (kestruneamp::face::Picture::designWidth, kestruneamp::face::Picture::designHeight);
    kestrune::bench::paintOpeningWindow (state, cabin, [&] {
        if (rebuild)
            cabin.cache = {};
    });
}
} // namespace

BENCHMARK_CAPTURE (paintWindow, warmRepaint, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintWindow, cacheRebuild, true)->Unit (benchmark::kMillisecond);
