#include "faceplate/EqSpectrumOverlay.h"

#include "ComponentImage.h"
#include "kit/LiveSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kestruneamp;

namespace
{
// A spectrum of 2,048 points with every bin (smoothed and peak) at the level.
LiveSpectrum flatSpectrum (float db)
{
    LiveSpectrum s;
    s.order = 11;
    s.size = 2048;
    s.bins = 1025;
    std::fill (s.smoothed.begin(), s.smoothed.end(), db);
    std::fill (s.peak.begin(), s.peak.end(), db);
    return s;
}

// The peak line's y at the column nearest to x.
float peakYAt (const juce::Path& peak, float x)
{
    juce::Path::Iterator it (peak);
    float best = 1e9f, y = 0.0f;
    while (it.next())
        if (std::fabs (it.x1 - x) < best)
        {
            best = std::fabs (it.x1 - x);
            y = it.y1;
        }
    return y;
}

float xOf (double hz, float w) { return static_cast<float> (std::log (hz / 20.0) / std::log (1000.0) * w); }
} // namespace

TEST (EqSpectrumOverlay, placesAFullScaleLevelByItsTiltAroundOneKilohertz)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 900.0f, 180.0f);
    const auto paths = eqSpectrumPaths (area, flatSpectrum (0.0f), 48000.0);
    EXPECT_NEAR (peakYAt (paths.peak, xOf (1000.0, 900.0f)), 0.0f, 0.1f) << "1 kHz touches the top";
    EXPECT_EQ (peakYAt (paths.peak, xOf (4000.0, 900.0f)), 0.0f) << "+9 dB is clamped to the top";
    EXPECT_NEAR (peakYAt (paths.peak, xOf (125.0, 900.0f)), 180.0f * 13.5f / 90.0f, 0.1f) << "125 Hz at -13.5 dB";
}

TEST (EqSpectrumOverlay, columnsPastNyquistLieOnTheBottomEdge)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 900.0f, 180.0f);
    const auto paths = eqSpectrumPaths (area, flatSpectrum (0.0f), 32000.0);
    EXPECT_EQ (peakYAt (paths.peak, xOf (17000.0, 900.0f)), 180.0f);
    EXPECT_EQ (peakYAt (paths.peak, 900.0f), 180.0f);
    EXPECT_LT (peakYAt (paths.peak, xOf (15000.0, 900.0f)), 1.0f);
}

TEST (EqSpectrumOverlay, drawsNothingWhileTheShowSpectraFlagIsOff)
{
    const auto loud = flatSpectrum (0.0f);
    std::atomic<bool> show { false };
    for (const bool on : { false, true })
    {
        show = on;
        auto img = kestrune::testing::blankImage (300, 100);
        {
            juce::Graphics g (img);
            paintEqSpectra (g, { 0.0f, 0.0f, 300.0f, 100.0f }, loud, loud, &show, 48000.0);
        }
        EXPECT_EQ (img.getPixelAt (150, 50).getAlpha() > 0, on) << on;
    }
}
