#include "CabinetFixture.h"
#include "ComponentImage.h"
#include "GoldenImage.h"

#include <gtest/gtest.h>

using kestrune::testing::CabinetFixture;
namespace kt = kestrune::testing;

namespace
{
// The cabinet block on the desktop (the spectra run only while its wave view shows), with the
// cabinet stage on.
struct ShownCabinet
{
    ShownCabinet()
    {
        auto* on = f.processor->parameter ("cab_on");
        on->setValueNotifyingHost (1.0f);
        f.addUserFile ("r.wav", 4800);
        f.processor->loadUserIrFile (f.userFolder().getChildFile ("r.wav"));
        f.open (360, 220);
        f.block->addToDesktop (0);
        f.block->setVisible (true);
        kt::drainMessages();
    }
    ~ShownCabinet() { f.block->removeFromDesktop(); }

    kestruneamp::LiveSpectrum::Tap& tap (bool output)
    {
        return f.processor->renderChain().published().spectrumTaps[output ? kestruneamp::RenderChain::cabOutTap
                                                                          : kestruneamp::RenderChain::cabInTap];
    }

    // A frame of a 1 kHz sine at 48 kHz handed over as the audio thread does.
    void deliver (bool output, int order = 11)
    {
        auto& t = tap (output);
        t.frameSize = 1 << order;
        t.order = order;
        for (int k = 0; k < t.frameSize; ++k)
            t.frame[static_cast<std::size_t> (k)] = 0.5f * std::sin (2.0f * 3.14159265f * 1000.0f * static_cast<float> (k) / 48000.0f);
        t.ready.store (1, std::memory_order_release);
    }

    CabinetFixture f;
};

float largest (const std::vector<float>& v) { return *std::max_element (v.begin(), v.end()); }
} // namespace

TEST (CabinetSpectra, freshFramesAreAnalysedThenThePeakFallsAndFromTheSixteenthIdleTickTheCurveSinks)
{
    ShownCabinet s;
    auto& block = *s.f.block;
    ASSERT_TRUE (block.wave().isShowing());
    s.deliver (false);
    s.deliver (true);
    block.tick();
    EXPECT_EQ (s.tap (false).ready.load(), 0);
    EXPECT_EQ (s.tap (true).ready.load(), 0);
    const auto& input = block.spectrum (false);
    EXPECT_EQ (input.idleTicks, 0);
    EXPECT_GT (largest (input.peak), -180.0f); // risen from the -200 dB floor
    EXPECT_GT (largest (block.spectrum (true).smoothed), -180.0f);

    const float smoothed = largest (input.smoothed);
    float peak = largest (input.peak);
    for (int i = 0; i < 15; ++i)
    {
        block.tick();
        EXPECT_NEAR (largest (input.peak), peak - 0.8f, 1.0e-3f) << i;
        EXPECT_EQ (largest (input.smoothed), smoothed) << i;
        peak = largest (input.peak);
    }
    block.tick();
    EXPECT_LT (largest (input.smoothed), smoothed - 1.0f);

    // A frame of another order is taken but not analysed: an idle tick.
    const int idle = input.idleTicks;
    s.deliver (false, 12);
    block.tick();
    EXPECT_EQ (s.tap (false).ready.load(), 0);
    EXPECT_EQ (input.idleTicks, std::min (idle + 1, 16));
}

TEST (CabinetSpectra, aBlockSwitchedOffNeitherFeedsNorDecaysAndTheFlagOnlyHidesTheDrawing)
{
    ShownCabinet s;
    auto& block = *s.f.block;
    s.deliver (false);
    block.tick();
    const auto peak = block.spectrum (false).peak;

    s.f.processor->parameter ("cab_on")->setValueNotifyingHost (0.0f);
    kt::drainMessages();
    s.deliver (false);
    for (int i = 0; i < 20; ++i)
        block.tick();
    EXPECT_EQ (s.tap (false).ready.load(), 1);
    EXPECT_EQ (block.spectrum (false).peak, peak);

    s.f.processor->parameter ("cab_on")->setValueNotifyingHost (1.0f);
    kt::drainMessages();
    auto* flag = kestruneamp::showSpectraFlag (s.f.processor->getProduct());
    const auto overlay = [&block] {
        auto image = kt::blankImage (200, 100);
        juce::Graphics g (image);
        block.wave().overlayPainter (g, { 0.0f, 0.0f, 200.0f, 100.0f });
        return image;
    };
    flag->store (false);
    block.tick(); // the analysers run with the flag off
    EXPECT_EQ (s.tap (false).ready.load(), 0);
    EXPECT_EQ (kt::differingPixels (overlay(), kt::blankImage (200, 100), 0), 0);
    flag->store (true);
    EXPECT_GT (kt::differingPixels (overlay(), kt::blankImage (200, 100), 0), 100);
}
