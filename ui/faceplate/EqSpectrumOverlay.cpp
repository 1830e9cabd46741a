#include "EqSpectrumOverlay.h"

#include "tables/Palette.h"
#include "kit/LiveSpectrum.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr double lowestHz = 20.0, highestHz = 20000.0;
constexpr double bottomDb = -90.0;
constexpr double tiltPerOctave = 4.5;
constexpr float silentDb = -200.0f;
const juce::Colour steelBlue (0xff7f93b5);

juce::uint8 alphaByte (float a)
{
    if (a <= 0.0f)
        return 0;
    if (a >= 1.0f)
        return 255;
    return static_cast<juce::uint8> (std::nearbyint (a * 255.0f)); // ties to even
}

float largest (const std::vector<float>& v, int from, int to)
{
    float m = silentDb;
    for (int i = from; i <= to; ++i)
        m = std::max (m, v[static_cast<std::size_t> (i)]);
    return m;
}
} // namespace

std::optional<std::uint32_t> shownSpectrum (const LiveSpectrum& spectrum)
{
    // The tilt is steepest at the top of the axis; a decibel below keeps every column clear of
    // the bottom edge's rounding.
    static const double flatBelowDb = bottomDb - tiltPerOctave * std::log2 (highestHz / 1000.0) - 1.0;
    if (spectrum.loudestDb() < flatBelowDb)
        return std::nullopt;
    return spectrum.changes();
}

ShownSpectra shownSpectra (const LiveSpectrum& first, const LiveSpectrum& second, const std::atomic<bool>* showSpectrum,
                           double sampleRate)
{
    ShownSpectra s;
    s.on = showSpectrum == nullptr || showSpectrum->load();
    if (! s.on)
        return s;
    s.first = shownSpectrum (first);
    s.second = shownSpectrum (second);
    s.sampleRate = sampleRate;
    return s;
}

SpectrumColumn spectrumColumn (const LiveSpectrum& spectrum, int previousBin, int bin, double position)
{
    if (previousBin < bin)
        return { largest (spectrum.smoothed, previousBin + 1, bin), largest (spectrum.peak, previousBin + 1, bin) };
    const int binCount = std::max (2, static_cast<int> (spectrum.bins));
    const double c = std::clamp (position, 0.0, static_cast<double> (binCount - 2));
    const auto j = static_cast<std::size_t> (std::floor (c));
    const double frac = c - static_cast<double> (j);
    return { spectrum.smoothed[j] + (spectrum.smoothed[j + 1] - spectrum.smoothed[j]) * frac,
             spectrum.peak[j] + (spectrum.peak[j + 1] - spectrum.peak[j]) * frac };
}

EqSpectrumPaths eqSpectrumPaths (juce::Rectangle<float> area, const LiveSpectrum& spectrum, double sampleRate, double topDb)
{
    EqSpectrumPaths paths;
    const double x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int binCount = std::max (2, static_cast<int> (spectrum.bins));
    const double k = spectrum.size / sampleRate;
    const double nyquist = sampleRate / 2.0;
    const int e = std::clamp (static_cast<int> (w), 256, 900);
    const double span = std::log10 (highestHz) - std::log10 (lowestHz);
    const auto freqAt = [&] (double u) {
        const double t = std::clamp (u / std::max (w, 1.0), 0.0, 1.0);
        return std::pow (10.0, std::log10 (lowestHz) + span * t);
    };
    const auto binOf = [&] (double f) { return std::clamp (static_cast<int> (std::floor (f * k)), 0, binCount - 1); };
    const auto yOf = [&] (double level) {
        return static_cast<float> (y + h * std::clamp ((topDb - level) / (topDb - bottomDb), 0.0, 1.0));
    };

    int prev = binOf (freqAt (0.0));
    paths.fill.startNewSubPath (static_cast<float> (x), static_cast<float> (y + h));
    for (int i = 0; i <= e; ++i)
    {
        const double u = static_cast<double> (i) / e * w;
        const double f = freqAt (u);
        const int b = binOf (f);
        float fillY, peakY;
        if (f > nyquist && prev >= binCount - 1)
            fillY = peakY = yOf (silentDb);
        else
        {
            const auto column = spectrumColumn (spectrum, prev, b, f * k);
            const double tilt = tiltPerOctave * std::log2 (f / 1000.0);
            fillY = yOf (column.smoothed + tilt);
            peakY = yOf (column.peak + tilt);
        }
        prev = b;
        const auto px = static_cast<float> (x + u);
        paths.fill.lineTo (px, fillY);
        if (i == 0)
            paths.peak.startNewSubPath (px, peakY);
        else
            paths.peak.lineTo (px, peakY);
    }
    paths.fill.lineTo (static_cast<float> (x + w), static_cast<float> (y + h));
    paths.fill.closeSubPath();
    return paths;
}

void drawEqSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const LiveSpectrum& spectrum, double sampleRate,
                     juce::Colour colour, float fillAlpha, float lineAlpha, double topDb)
{
    const auto paths = eqSpectrumPaths (area, spectrum, sampleRate, topDb);
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (alphaByte (fillAlpha)), 0.0f, area.getY() + 0.3f * area.getHeight(),
                                             colour.withAlpha (static_cast<juce::uint8> (5)), 0.0f, area.getBottom(), false));
    g.fillPath (paths.fill);
    g.setColour (colour.withAlpha (alphaByte (lineAlpha)));
    g.strokePath (paths.peak, juce::PathStrokeType (1.0f));
}

void paintEqSpectra (juce::Graphics& g, juce::Rectangle<float> area, const LiveSpectrum& first,
                     const LiveSpectrum& second, const std::atomic<bool>* showSpectrum, double sampleRate)
{
    if (showSpectrum != nullptr && ! showSpectrum->load())
        return;
    drawEqSpectrum (g, area, second, sampleRate, steelBlue, 0.14f, 0.3f);
    drawEqSpectrum (g, area, first, sampleRate, theme::orange, 0.18f, 0.55f);
}
} // namespace kestruneamp
