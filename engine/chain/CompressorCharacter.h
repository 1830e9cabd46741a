#pragma once

#include <array>

namespace kestruneamp
{
// The compressor's character stage, serving "Opto" (feedback, RMS detector, two-stage release),
// "FET" (feed-forward, fast, third-harmonic colour) and "Squash" (feedback, colour and
// darkening). Its colour is computed at twice the rate through a 31-tap half-band filter so the
// added harmonics do not alias. Audio thread; prepare sizes nothing.
class CompressorCharacter
{
public:
    struct Settings
    {
        bool rmsDetector = false;
        bool feedback = false;
        double threshold = 0.0;
        double ratio = 1.0;
        double kneeHalfWidth = 4.0;
        double attackCoefficient = 1.0;
        double releaseCoefficient = 0.0;
        double secondReleaseCoefficient = 0.0; // "Opto" only
        double memoryCoefficient = 0.0;
        double colourDrive = 0.0;
        double darkeningCoefficient = 0.0;
    };

    static constexpr int halfBandTaps = 31;

    // The 31 taps: even taps a Blackman-windowed sinc scaled to sum 0.5, the centre 0.5.
    static std::array<double, halfBandTaps> halfBand() noexcept;

    void prepare (double sampleRate) noexcept;
    void clear() noexcept;

    // Starts running from the feed-forward stage's gain reduction (a positive number of dB).
    void start (double gainReductionDb) noexcept;

    // Per sample: keyed by the high-passed `key`, gains `signal` in place and writes -u to trace.
    void run (const float* key, float* signal, float* trace, int n) noexcept;

    Settings settings;
    double gainReduction() const noexcept { return u; }

private:
    double sampleRate = 48000.0;
    double rmsCoefficient = 0.0;
    double peakReleaseCoefficient = 0.0;
    std::array<double, halfBandTaps> taps {};

    double u = 0.0;          // gain reduction, dB, at least 0
    double meanSquare = 0.0;
    double memory = 0.0;     // dB
    double colourPeak = 0.0;
    double darkLow = 0.0;
    std::array<double, 16> recent {};              // last values of y, newest first
    std::array<double, halfBandTaps> shaped {};    // last shaped values, newest first
};
} // namespace kestruneamp
