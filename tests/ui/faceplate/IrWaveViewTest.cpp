#include "../../engine/cabir/IrFileBytes.h"
#include "ComponentImage.h"
#include "GoldenImage.h"
#include "SyntheticInput.h"
#include "faceplate/IrWaveView.h"

#include <gtest/gtest.h>

using wendmark::appkit::IrWaveView;
namespace kt = kestrune::testing;

namespace
{
juce::File waveGolden (const char* name) { return juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (name); }

// A response of the length in ms, decaying, as WAV bytes.
juce::MemoryBlock responseOf (double ms, kt::IrFormat format = { 24, false, 2, 48000.0 })
{
    const auto frames = static_cast<int> (std::lround (ms * format.rate / 1000.0));
    std::vector<float> samples (static_cast<std::size_t> (frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t> (i)] = 0.8f * std::exp (-static_cast<float> (i) / (0.05f * static_cast<float> (format.rate)));
    return kt::wavBytes (samples, format);
}

// A view of 400 × 120 holding a response of the length, as the cabinet block configures it.
struct LoadedView
{
    explicit LoadedView (double ms = 1000.0)
    {
        view.setBounds (0, 0, 400, 120);
        const auto bytes = responseOf (ms);
        view.loadImpulseResponse (bytes.getData(), bytes.getSize());
        view.accent = juce::Colour (0xffff8a3du);
        view.envelopeColour = juce::Colour (0xff9778ffu);
        view.shortInfo = true;
        view.onTrimMoved = [this] (float u) { trims.push_back (u); };
        view.onHighPassMoved = [this] (bool, float hz) { highPass.push_back (hz); };
        view.onHighPassSlopeStep = [this] (int d) { slopeSteps.push_back (d); };
    }

    void press (float x, float y, juce::ModifierKeys mods = {}) { view.mouseDown (kt::mouseEventAt (view, { x, y }, mods)); }
    void drag (float x, float y, juce::ModifierKeys mods = {})
    {
        view.mouseDrag (kt::mouseEventAt (view, { x, y }, mods, 1, true));
    }
    void release (float x, float y) { view.mouseUp (kt::mouseEventAt (view, { x, y })); }

    IrWaveView view;
    std::vector<float> trims, highPass;
    std::vector<int> slopeSteps;
};

const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
} // namespace

TEST (IrWaveView, describesTheResponseInItsInfoLines)
{
    struct Case
    {
        double ms;
        kt::IrFormat format;
        const char* info;
        const char* shortInfo;
    };
    const Case cases[] = {
        { 1000.0, { 24, false, 2, 48000.0 }, "1000ms  |  48.0kHz  |  24-bit  |  stereo", "1000ms 48/24" },
        { 500.0, { 16, false, 1, 44100.0 }, "500ms  |  44.1kHz  |  16-bit  |  mono", "500ms 44.1/16" },
        { 250.0, { 32, true, 3, 96000.0 }, "250ms  |  96.0kHz  |  32-bit  |  3ch", "250ms 96/32" },
    };
    for (const auto& c : cases)
    {
        IrWaveView view;
        const auto bytes = responseOf (c.ms, c.format);
        view.loadImpulseResponse (bytes.getData(), bytes.getSize());
        EXPECT_EQ (view.infoLine, c.info);
        EXPECT_EQ (view.shortInfoLine, c.shortInfo);
        EXPECT_EQ (view.envelope.size(), 512u);
        EXPECT_FLOAT_EQ (*std::max_element (view.envelope.begin(), view.envelope.end()), 1.0f);
    }
}

TEST (IrWaveView, showsAtMostTwentySecondsAndClearsOnUnreadableBytes)
{
    LoadedView loaded;
    const auto thirty = responseOf (30000.0, { 8, false, 1, 8000.0 });
    loaded.view.trimFraction = 0.3f;
    loaded.view.loadImpulseResponse (thirty.getData(), thirty.getSize());
    EXPECT_DOUBLE_EQ (loaded.view.lengthMs, 20000.0);
    EXPECT_EQ (loaded.view.shortInfoLine, "20000ms 8/8");
    EXPECT_EQ (loaded.view.trimFraction, 1.0f);

    loaded.view.setViewWindow (100.0);
    ASSERT_TRUE (loaded.view.isAnimating());
    const auto lying = kt::wavBytes (kt::decay (64), { 16, false, 1, 48000.0 }, nullptr, {}, 0xfffffff0LL);
    loaded.view.loadImpulseResponse (lying.getData(), lying.getSize());
    EXPECT_TRUE (loaded.view.envelope.empty());
    EXPECT_TRUE (loaded.view.peakSamples.empty());
    EXPECT_TRUE (loaded.view.infoLine.isEmpty());
    EXPECT_TRUE (loaded.view.shortInfoLine.isEmpty());
    EXPECT_EQ (loaded.view.lengthMs, 0.0);
    EXPECT_EQ (loaded.view.targetWindowMs, 0.0);
    EXPECT_FALSE (loaded.view.isAnimating());
}

TEST (IrWaveView, theWindowGlidesToItsTargetAndPullsTheTrimIntoIt)
{
    LoadedView loaded;
    auto& view = loaded.view;

    view.setViewWindow (1000.0); // the whole response already: switches at once
    EXPECT_FALSE (view.isAnimating());
    EXPECT_EQ (view.currentWindowMs, 1000.0);

    view.trimOn = true;
    view.trimFraction = 0.5f;
    view.setViewWindow (200.0);
    EXPECT_TRUE (view.isAnimating());
    EXPECT_FLOAT_EQ (view.trimFraction, 0.2f);
    ASSERT_EQ (loaded.trims.size(), 1u);

    int ticks = 0;
    double previous = view.effectiveWindow (view.currentWindowMs);
    while (view.isAnimating() && ticks < 1000)
    {
        view.tick();
        const double now = view.effectiveWindow (view.currentWindowMs);
        EXPECT_LE (now, previous);
        previous = now;
        ++ticks;
    }
    EXPECT_EQ (view.currentWindowMs, 200.0);
    EXPECT_GT (ticks, 30); // 6 % of the remaining ratio per tick
    EXPECT_LT (ticks, 120);
}

TEST (IrWaveView, aHandleDragStepsTheSlopeEvery28PixelsAndStopsAtItsRange)
{
    struct Case
    {
        float down;
        std::vector<int> steps;
    };
    const Case cases[] = { { 27.0f, {} }, { 28.0f, { 1 } }, { 56.0f, { 2 } }, { -30.0f, { -1 } } };
    for (const auto& c : cases)
    {
        LoadedView loaded;
        loaded.view.filterHandles = true;
        loaded.view.hpfOn = true;
        loaded.view.hpfLowest = 0.0f;
        loaded.view.hpfHighest = 1000.0f;
        const float x = loaded.view.handleX (loaded.view.hpfHz);
        loaded.press (x + 5.0f, 60.0f);
        EXPECT_EQ (loaded.view.dragTarget, IrWaveView::highPassTarget);
        loaded.drag (x + 5.0f, 60.0f + c.down);
        EXPECT_EQ (loaded.slopeSteps, c.steps) << c.down;
    }

    LoadedView loaded;
    auto& view = loaded.view;
    view.filterHandles = true;
    view.hpfOn = view.lpfOn = true;
    view.hpfLowest = 0.0f;
    view.hpfHighest = 1000.0f;
    view.lpfLowest = 1200.0f;
    view.lpfHighest = 20000.0f;
    loaded.press (view.handleX (view.hpfHz), 60.0f);
    loaded.drag (-40.0f, 60.0f);
    EXPECT_FLOAT_EQ (view.hpfHz, 20.0f);
    EXPECT_FLOAT_EQ (loaded.highPass.back(), 20.0f);
    loaded.release (-40.0f, 60.0f);

    loaded.press (view.handleX (view.lpfHz), 60.0f);
    EXPECT_EQ (view.dragTarget, IrWaveView::lowPassTarget);
    loaded.drag (-40.0f, 60.0f);
    EXPECT_FLOAT_EQ (view.lpfHz, 1200.0f);
}

TEST (IrWaveView, theManualTrimSnapsToVisibleMarksUnlessCtrlIsHeld)
{
    struct Case
    {
        float x;
        bool free;
        float trim;
    };
    // A 1000 ms response shown whole: 200 (x = 80) and 500 (x = 200) are the visible marks.
    const Case cases[] = {
        { 98.0f, false, 0.2f },
        { 62.0f, false, 0.2f },
        { 99.5f, false, 0.24875f },
        { 90.0f, true, 0.225f },
        { 40.0f, false, 0.1f },
        { 190.0f, false, 0.5f },
        { 140.0f, false, 0.35f },
    };
    for (const auto& c : cases)
    {
        LoadedView loaded;
        loaded.view.trimOn = loaded.view.manualTrim = true;
        loaded.view.autoZoom = false;
        // A press with Ctrl asks for the trim menu; Ctrl frees a drag once it runs.
        loaded.press (300.0f, 20.0f);
        loaded.drag (c.x, 20.0f, c.free ? ctrl : juce::ModifierKeys {});
        EXPECT_NEAR (loaded.view.trimFraction, c.trim, 1.0e-5f) << c.x;
    }
}

TEST (IrWaveView, releasingTheTrimFramesTwiceItsLength)
{
    const std::pair<float, double> cases[] = { { 0.4f, 800.0 }, { 0.6f, 0.0 }, { 0.005f, 20.0 } };
    for (const auto& [at, window] : cases)
    {
        LoadedView loaded;
        auto& view = loaded.view;
        view.trimOn = view.manualTrim = true;
        loaded.press (at * 400.0f, 20.0f); // 40 px or more from the marks: no snap
        loaded.release (at * 400.0f, 20.0f);
        EXPECT_NEAR (view.trimFraction, std::max (at, 0.002f), 1.0e-6f) << at;
        EXPECT_NEAR (view.targetWindowMs, window, 1.0e-3) << at;
    }

    // A Ctrl press asks for the trim menu and grabs nothing.
    LoadedView menu;
    int menus = 0;
    menu.view.trimOn = menu.view.manualTrim = true;
    menu.view.onTrimMenu = [&menus] { ++menus; };
    menu.press (100.0f, 20.0f, ctrl);
    kt::rightClick (menu.view, { 100.0f, 20.0f });
    EXPECT_EQ (menus, 2);
    EXPECT_EQ (menu.view.dragTarget, IrWaveView::none);
    EXPECT_EQ (menu.view.trimFraction, 1.0f);

    // Hovering anywhere with the manual trim shows its bubble target.
    LoadedView loaded;
    loaded.view.trimOn = loaded.view.manualTrim = true;
    kt::hover (loaded.view, { 300.0f, 30.0f });
    EXPECT_EQ (loaded.view.hoverTarget, IrWaveView::trimTarget);
    kt::leave (loaded.view);
    EXPECT_EQ (loaded.view.hoverTarget, IrWaveView::none);
}

TEST (IrWaveView, paintsNoIrTheTrimGripTheFiltersAndTheDisabledVeil)
{
    {
        IrWaveView empty;
        empty.setBounds (0, 0, 400, 120);
        empty.setEnabled (false);
        EXPECT_TRUE (kt::matchesGoldenImage (kt::paintComponent (empty), waveGolden ("wave-no-ir-400x120.png")));
    }

    LoadedView trim;
    trim.view.trimOn = trim.view.manualTrim = true;
    trim.view.trimFraction = 0.3f;
    trim.view.hoverTarget = IrWaveView::trimTarget;
    EXPECT_TRUE (kt::matchesGoldenImage (kt::paintComponent (trim.view), waveGolden ("wave-trim-400x120.png")));

    LoadedView filters;
    auto& v = filters.view;
    v.filterHandles = v.hpfOn = v.lpfOn = true;
    v.hpfHz = 120.0f;
    v.lpfHz = 5000.0f;
    v.hpfSlope = 24;
    v.hoverTarget = IrWaveView::lowPassTarget;
    EXPECT_TRUE (kt::matchesGoldenImage (kt::paintComponent (v), waveGolden ("wave-filters-400x120.png")));

    v.setEnabled (false);
    EXPECT_TRUE (kt::matchesGoldenImage (kt::paintComponent (v), waveGolden ("wave-disabled-400x120.png")));
}
