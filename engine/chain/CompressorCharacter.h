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
    // The even taps against 16 contiguous values.
    double evenTapSum (const double* values) const noexcept
    {
        double lanes[4] {};
        for (int j = 0; j < recentLength; j += 4)
            for (int k = 0; k < 4; ++k)
                lanes[k] += evenTaps[static_cast<std::size_t> (j + k)] * values[j + k];
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }

    double sampleRate = 48000.0;
    double rmsCoefficient = 0.0;
    double peakReleaseCoefficient = 0.0;
    std::array<double, halfBandTaps> taps {};

    double u = 0.0; // gain reduction, dB, at least 0
    double meanSquare = 0.0;
    double memory = 0.0; // dB
    double colourPeak = 0.0;
    double darkLow = 0.0;
    // Mirrored rings (each value written twice, a ring length apart), so the newest 16 values
    // are always contiguous from the position: the last values of y, and the shaped values of
    // the two upsampled points of each sample. Of the 31 shaped values the half-band filter
    // reads, the even ones are the second points of the last 16 samples and the only odd tap,
    // the centre, is the first point of 7 samples ago.
    static constexpr int recentLength = 16;
    struct Ring
    {
        std::array<double, 2 * recentLength> values {};
        int position = 0;

        const double* push (double x) noexcept
        {
            position = position == 0 ? recentLength - 1 : position - 1;
            values[static_cast<std::size_t> (position)] = x;
            values[static_cast<std::size_t> (position + recentLength)] = x;
            return values.data() + position;
        }
        const double* newest() const noexcept { return values.data() + position; }
        void clear() noexcept
        {
            values.fill (0.0);
            position = 0;
        }
    };
    Ring recent, shapedFirst, shapedSecond;
    std::array<double, recentLength> evenTaps {}; // taps 0, 2, .., 30
};
} // namespace kestruneamp
