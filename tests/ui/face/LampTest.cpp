#include "face/Lamp.h"
#include "face/SegmentMeter.h"

#include "ComponentImage.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

namespace kt = kestrune::testing;
using kestruneamp::face::Lamp;
using kestruneamp::face::SegmentMeter;

TEST (Lamp, holdsAPeakForItsHoldAndFadesItLinearlyOverItsFade)
{
    kt::ManualClock clock;
    float source = 1.0f;
    Lamp lamp (
        nullptr, [&source] { return source; }, 150.0, 350.0);
    lamp.timerCallback();
    source = 0.0f;
    const struct
    {
        double atMs;
        float shown;
    } curve[] { { 100.0, 1.0f }, { 150.0, 1.0f }, { 325.0, 0.5f }, { 412.5, 0.25f }, { 499.0, 0.0f }, { 501.0, 0.0f } };
    for (const auto& point : curve)
    {
        clock.setMs (1.0e6 + point.atMs);
        lamp.timerCallback();
        EXPECT_NEAR (lamp.shown, point.shown, 0.011f) << point.atMs << " ms";
    }
}

TEST (Lamp, smallChangesKeepTheShownBrightnessButReachingDarkAlwaysShows)
{
    kt::ManualClock clock;
    kt::CountingWindow window (40, 40);
    float source = 0.5f;
    Lamp lamp (
        nullptr, [&source] { return source; }, 150.0, 350.0);
    lamp.setBounds (0, 0, 20, 20);
    window.hold (lamp);
    lamp.timerCallback();
    window.repaints = 0;
    source = 0.495f;
    for (int i = 0; i < 10; ++i, clock.advanceMs (33.0))
        lamp.timerCallback();
    EXPECT_EQ (lamp.shown, 0.5f);
    EXPECT_EQ (window.repaints, 0) << "no visible change, no repaint";

    source = 0.004f;
    clock.advanceMs (1000.0); // the held 0.5 has gone
    lamp.timerCallback();
    EXPECT_EQ (lamp.shown, 0.004f);
    source = 0.0f;
    clock.advanceMs (100.0);
    lamp.timerCallback();
    EXPECT_EQ (lamp.shown, 0.004f) << "held, and within 0.01";
    clock.advanceMs (500.0);
    lamp.timerCallback();
    EXPECT_EQ (lamp.shown, 0.0f) << "dark as soon as the peak is gone, though the step is below 0.01";

    Lamp silent (nullptr, {}, 150.0, 0.0);
    silent.timerCallback();
    EXPECT_EQ (silent.shown, 0.0f);
    EXPECT_EQ (silent.fade, 1.0) << "a fade of at least 1 ms";
}

TEST (SegmentMeter, followsRisesAtOnceAndFallsOnePointThreeDecibelsPerTick)
{
    kt::CountingWindow window (60, 200);
    float db = 6.0f;
    SegmentMeter meter ([&db] { return db; });
    meter.setBounds (0, 0, 36, 160);
    window.hold (meter);
    meter.timerCallback();
    EXPECT_EQ (meter.level, 6.0f);
    db = -90.0f;
    for (int i = 1; i <= 3; ++i)
    {
        meter.timerCallback();
        EXPECT_NEAR (meter.level, 6.0f - 1.3f * static_cast<float> (i), 1e-4f);
    }
    window.repaints = 0;
    db = meter.level - 1.26f; // within 0.05 of the fall
    meter.timerCallback();
    EXPECT_EQ (window.repaints, 1);
    meter.level = db = -90.0f;
    meter.timerCallback();
    meter.timerCallback();
    EXPECT_EQ (window.repaints, 1) << "resting at the floor repaints nothing";

    SegmentMeter unfed ({});
    unfed.timerCallback();
    EXPECT_EQ (unfed.level, -90.0f);
}

TEST (SegmentMeter, barMarginsDependOnTheWidthAndDotsLightBelowTheFill)
{
    EXPECT_EQ (SegmentMeter::sideMargin (30.0f), 6.0f);
    EXPECT_EQ (SegmentMeter::sideMargin (36.0f), 12.0f);

    // Four dots at fill 0.3 (-40.2 dB): dots 0 and 1 are lit (0 < 0.3, 0.25 < 0.3), 2 and 3 not.
    SegmentMeter meter ({});
    meter.segments = 4;
    meter.dotSize = 8.0f;
    meter.setBounds (0, 0, 20, 80);
    meter.level = 0.3f * 66.0f - 60.0f;
    const auto image = kt::paintComponent (meter);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (image.getPixelAt (10, 80 - (k * 20 + 10)).getAlpha() == 255, k < 2) << "dot " << k;

    // The top bar of a full meter is red; an empty meter's bars are faint.
    SegmentMeter bars ({});
    bars.setBounds (0, 0, 36, 160);
    bars.level = 6.0f;
    EXPECT_EQ (kt::paintComponent (bars).getPixelAt (18, 16), juce::Colour (0xffff4646u));
    bars.level = -90.0f;
    EXPECT_EQ (kt::paintComponent (bars).getPixelAt (18, 16).getAlpha(), 0x1a);
}
