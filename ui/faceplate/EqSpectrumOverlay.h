#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <optional>

namespace kestruneamp
{
class LiveSpectrum;

// The live spectra under the EQ curve's response: on the curve's log axis from 20 Hz to 20 kHz,
// with their own gain scale (0 dB at the top edge, -90 dB at the bottom) tilted by 4.5 dB per
// octave around 1 kHz. Message thread only.
struct EqSpectrumPaths
{
    juce::Path fill; // closed along the bottom edge
    juce::Path peak; // the peak-hold line
};

// The smoothed and peak-hold levels (dB) of a display column at the fractional bin `position`:
// the largest of the bins after `previousBin` up to `bin` when the column spans bins, else
// interpolated between the two bins around the position (clamped to the spectrum's bins).
struct SpectrumColumn
{
    double smoothed = 0.0, peak = 0.0;
};
SpectrumColumn spectrumColumn (const LiveSpectrum& spectrum, int previousBin, int bin, double position);

// The two paths of one analyser over the area at the sample rate: 256 to 900 columns, wide
// columns showing the largest of their bins, narrow ones interpolating, columns past Nyquist at
// the bottom edge. The top edge stands for topDb (the cabinet's wave view puts +12 dB there).
EqSpectrumPaths eqSpectrumPaths (juce::Rectangle<float> area, const LiveSpectrum& spectrum, double sampleRate, double topDb = 0.0);

// One analyser drawn: the fill as a gradient from the colour at fillAlpha to nearly clear at the
// bottom, the peak line 1 px at lineAlpha.
void drawEqSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const LiveSpectrum& spectrum, double sampleRate,
                     juce::Colour colour, float fillAlpha, float lineAlpha, double topDb = 0.0);

// What a spectrum on this scale (the overlay's, the cabinet wave view's, the reverb picture's and
// the device scope's TONE view) shows, to tell whether a repaint would draw anything new: nothing
// (the same flat line along the bottom edge) while all its levels lie below the scale's bottom at
// the steepest tilt, else the spectrum's change count.
std::optional<std::uint32_t> shownSpectrum (const LiveSpectrum& spectrum);

// What a pair of spectra on this scale shows: nothing while the show-spectra flag (when given) is
// off, else each spectrum and the rate its bins stand for.
struct ShownSpectra
{
    bool on = false;
    std::optional<std::uint32_t> first, second;
    double sampleRate = 0.0;

    bool operator== (const ShownSpectra&) const = default;
};
ShownSpectra shownSpectra (const LiveSpectrum& first, const LiveSpectrum& second, const std::atomic<bool>* showSpectrum,
                           double sampleRate);

// The overlay painter: the second tap in steel blue, then the first in orange; nothing when the
// show-spectra flag is given and off.
void paintEqSpectra (juce::Graphics& g, juce::Rectangle<float> area, const LiveSpectrum& first,
                     const LiveSpectrum& second, const std::atomic<bool>* showSpectrum, double sampleRate);
} // namespace kestruneamp
