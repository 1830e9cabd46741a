#pragma once

#include "Oversampler.h"

#include <array>

namespace kestruneamp
{
// The DRIVE block's overdrive, one object per channel (two at most): a non-inverting op-amp gain
// stage whose feedback resistor (with 51 pF across it) is shunted by an antiparallel diode pair,
// solved per sample at eight times the rate (four at 88.2/96 kHz, two above), followed by a DC
// blocker, a fixed low-pass, a presence shelf, a tone shelf, a top cut, the output level and a
// soft limiter. Only guitar chains with the drive flag run it. prepare allocates; the rest runs
// on the audio thread and never allocates.
class DiodeDrive
{
public:
    static constexpr int chunk = 64;
    static constexpr int maxFactor = 8;

    // Circuit constants.
    static constexpr double voltsScale = 0.5;
    static constexpr double postLowHz = 600.0;
    static constexpr double presenceDb = 9.0;
    static constexpr double gainDbLow = 18.5;
    static constexpr double gainDbHigh = 38.0;
    static constexpr double topCutHz = 8500.0;
    static constexpr double rg = 4700.0;
    static constexpr std::array<double, 11> toneShelfDb { -4.6, -3.7, -2.3, -1.2, -0.5, 0.0, 0.6, 2.1, 4.9, 10.2, 13.5 };
    static constexpr std::array<double, 11> toneShelfHz { 497, 403, 326, 100, 109, 300, 114, 420, 1063, 3187, 5289 };
    static constexpr std::array<double, 11> levelDb { -11.47, -12.7, -13.77, -14.76, -15.59, -16.33,
                                                      -16.97, -17.53, -18.01, -18.42, -18.76 };

    void prepare (double sampleRate);

    // Clears every state, the coefficients and the primed and designed flags.
    void reset() noexcept;

    // The knob targets from "drive_gain", "drive_tone" (0..10) and "drive_volume" (dB).
    void setTargets (float gain, float tone, float volumeDb) noexcept;

    // The current knobs jump to the targets and the circuit is designed (first active block).
    void prime() noexcept;

    // Computes the coefficients and targets from the current knobs.
    void designCircuit() noexcept;

    // One channel's samples in place, in chunks of at most 64; primes itself when needed.
    void process (float* x, int count) noexcept;

    // The voltage across the diode pair in parallel with R for the current i.
    static double solveDiode (double i, double r, double start) noexcept;

    // The output level curve in dB (Catmull-Rom over levelDb) at a gain knob position.
    static double levelCurve (double gainKnob) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    int factor() const noexcept { return oversamplingFactor; }
    int latency() const noexcept { return oversampler.latency(); }
    double feedbackResistance() const noexcept { return rfTarget; }
    double feedbackCornerHz() const noexcept;
    double outputLevel() const noexcept { return levelTarget; }
    double smoothedVolumeDb() const noexcept { return volumeDb; }
    double toneBlendGain() const noexcept { return toneGain; }
    bool isToneActive() const noexcept { return toneActive; }
    float currentGain() const noexcept { return gain; }

private:
    struct OnePole
    {
        double c = 0.0, s = 0.0;
        double lowPass (double x) noexcept
        {
            const double v = (x - s) * c;
            const double y = s + v;
            s = y + v;
            return y;
        }
    };
    static double coefficient (double hz, double rate) noexcept;

    double sampleRate = 48000.0;
    int oversamplingFactor = 8;
    Oversampler oversampler;
    bool prepared = false, primed = false, designed = false;

    std::array<float, chunk> baseInput {}, baseBand {};
    std::array<float, chunk * maxFactor> upInput {}, upBand {};

    float gain = 0.0f, tone = 5.0f, volume = 0.0f;
    float gainTarget = 0.0f, toneTarget = 5.0f, volumeTarget = 0.0f;
    float knobSlew = 0.0f;
    double volumeCoeff = 0.0;
    double volumeDb = 0.0;

    double rfPrev = 0.0, rfTarget = 0.0;
    double levelPrev = 0.0, levelTarget = 0.0;
    double vPrev = 0.0;
    OnePole lp720, lpFb, lp12, lp600, lp1500, lpTone, lp8500;
    double presence = 0.0, toneGain = 1.0;
    bool toneActive = false, topCutActive = false;
};
} // namespace kestruneamp
