#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

namespace kestruneamp
{
class LiveSpectrum;
class ToneAnalyser;

// The device scope's TONE view: the spectrum of the amp's output on a log axis from 20 Hz to 20 kHz
// under the AMP block's EQ curve (+-20 dB over the height). The spectrum is the tap's live spectrum
// at order 11, the tone analyser's three resolutions at order 14 (each display point summing its
// 1/24-octave band from prefix sums through a cached point-to-band map), or, with no tap or with
// the spectra switched off, a plain spectrum of the scope's own output window. Owned by the scope;
// everything it keeps is allocated at construction. Message thread only (paint code).
class ToneView
{
public:
    enum Kind
    {
        none,
        plain,
        live,
        analyser
    };

    // What one paint draws from.
    struct Sources
    {
        const std::function<double (double)>* response = nullptr;
        bool tapShown = false; // a tap is given and the show-spectra flag is on (or absent)
        int wantedOrder = 11;
        const LiveSpectrum* spectrum = nullptr;
        const ToneAnalyser* analyser = nullptr;
        const float* wetWindow = nullptr; // 2,048 samples, or null before the amp has run
        double sampleRate = 48000.0;
    };

    static constexpr int plainSize = 2048;
    static constexpr int plainBins = plainSize / 2;
    static constexpr int maxPoints = 901;

    ToneView();

    // Draws grid, spectrum and EQ curve in the inner area; nothing without a response function.
    void paint (juce::Graphics& g, juce::Rectangle<float> inner, const Sources& sources);

    // The spectrum the last paint drew.
    Kind lastKind() const noexcept { return drawn; }
    const std::array<float, plainBins>& plainLevels() const noexcept { return levels; }

    // The tone analyser segment a display frequency takes its band from (the finest one while the
    // band spans fewer than minBins bins of every coarser one), -1 above Nyquist.
    static int segmentFor (const ToneAnalyser& analyser, double hz, double sampleRate);

    // The EQ curve's y for a level: +20 dB at the top edge, -20 dB and below at the bottom.
    static float eqY (juce::Rectangle<float> inner, double db) noexcept;

private:
    struct Band
    {
        int segment = -1;
        int loIndex = 0, hiIndex = 0;
        double loFrac = 0.0, hiFrac = 0.0;
        double width = 0.0;
        double narrow = 0.0;
    };
    struct Point
    {
        float x = 0.0f;
        double tilt = 1.0;
        Band band, finer;
        double weight = 1.0; // of `band`; 1 - weight of `finer`
    };
    struct CacheKey
    {
        int points = -1, segments = -1;
        std::array<bool, 4> hasData {};
        std::int32_t prepared = -1;
        float width = -1.0f;
        double rate = 0.0, bandOctaves = 0.0, crossfadeOctaves = 0.0, minBins = 0.0;
        bool operator== (const CacheKey&) const = default;
    };

    void paintGrid (juce::Graphics& g, juce::Rectangle<float> inner) const;
    void paintLive (juce::Graphics& g, juce::Rectangle<float> inner, const LiveSpectrum& s, double rate) const;
    void paintAnalyser (juce::Graphics& g, juce::Rectangle<float> inner, const ToneAnalyser& a, double rate);
    void paintPlain (juce::Graphics& g, juce::Rectangle<float> inner, const float* wet, double rate);
    void paintEq (juce::Graphics& g, juce::Rectangle<float> inner, const std::function<double (double)>& response) const;
    void rebuildCache (const ToneAnalyser& a, int pointCount, float width, double rate);
    static Band bandOf (const ToneAnalyser& a, int segment, double hz, double rate);
    static double bandPower (const ToneAnalyser& a, const Band& band, bool peak) noexcept;

    std::vector<std::complex<float>> work;
    std::vector<float> window;
    std::array<float, plainBins> levels {};
    std::vector<Point> cache;
    CacheKey cacheKey;
    Kind drawn = none;
};
} // namespace kestruneamp
