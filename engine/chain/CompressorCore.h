#pragma once

#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The compressor's settings record, as its COMP stage builds it whenever its values change.
struct CompressorSettings
{
    std::int32_t detectorMode = 1; // 1: mean square with a pre-average; 0: magnitude
    double averageMs = 10.0;       // pre-average of the mean-square detector
    std::int32_t curveMode = 0;    // 0 compress above, 1 raise below, 2 expand below the threshold
    double threshold = 0.0;        // dB
    double ratio = 4.0;            // used only when finite and above 1
    double knee = 8.0;             // dB, total width of the soft knee
    double range = 60.0;           // dB, largest gain change
    double attack = 15.0;          // ms
    double release = 200.0;        // ms
    double makeUp = 0.0;           // dB
    bool autoMakeUp = false;       // add half the gain reduction at 0 dB
    double lookahead = 0.0;        // ms, at most 250
};

// The static gain curve.
struct CompressorCurve
{
    double threshold = 0.0;
    double ratio = 1.0;
    double knee = 0.0;
    double range = 0.0;
    std::int32_t curveMode = 0;

    // Gain in dB for a level in dB, clamped to +-range (so an invalid range gives 0).
    double gainDb (double levelDb) const noexcept
    {
        double g;
        switch (curveMode)
        {
            case 0: g = -(1.0 - 1.0 / ratio) * softKnee (levelDb - threshold, knee); break;
            case 1: g = (1.0 - 1.0 / ratio) * softKnee (threshold - levelDb, knee); break;
            case 2: g = -(ratio - 1.0) * softKnee (threshold - levelDb, knee); break;
            default: g = 0.0; break;
        }
        g = g < -range ? -range : g > range ? range
                                            : g;
        return g != g ? 0.0 : g;
    }

    // The overshoot through a soft knee of the given total width.
    static double softKnee (double overshoot, double knee) noexcept
    {
        if (knee <= 0.0)
            return overshoot > 0.0 ? overshoot : 0.0;
        if (overshoot <= -knee / 2.0)
            return 0.0;
        if (overshoot >= knee / 2.0)
            return overshoot;
        const double x = overshoot + knee / 2.0;
        return x * x / (2.0 * knee);
    }
};

// The level detector with its curve and the smoothing of the computed gain.
struct CompressorDetector
{
    double rate = 48000.0;
    double averageMs = 0.0;
    float averageCoefficient = 0.0f; // rising and falling alike
    float level = 0.0f;              // magnitude or power
    std::int32_t activeMode = 0;
    CompressorSettings requested;
    CompressorCurve curve;
    double attackMs = 0.0, releaseMs = 0.0;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f; // of the smoothed gain
    float smoothedGainDb = 0.0f;

    // Derives the detector's constants from its requested settings.
    void retime() noexcept;
};

// The feed-forward stage of the compressor: detector, gain computer, gain smoothing, an optional
// look-ahead line and a make-up ramp. Sized by prepare; the rest runs on the audio thread.
class CompressorCore
{
public:
    // Sizes the stage for a rate (with no look-ahead line: the compressor never looks ahead).
    void prepare (double sampleRate);

    // Stores and applies a settings record.
    void applySettings (const CompressorSettings& settings) noexcept;

    // Clears the detector, the smoothed gain and the look-ahead line.
    void clearState() noexcept;

    // Runs the stage over n samples: `detector` keys it (already high-passed), `signal` is
    // gained in place, `trace` receives the smoothed gain in dB.
    void run (const float* detectorInput, float* signal, float* trace, int n) noexcept;

    const CompressorSettings& settings() const noexcept { return stored; }
    const CompressorDetector& detector() const noexcept { return det; }
    double makeUpTarget() const noexcept { return makeUpTargetDb; }
    double makeUpCurrent() const noexcept { return makeUpDb; }
    int lookaheadSamples() const noexcept { return lookahead; }
    bool isReady() const noexcept { return ready; }

private:
    struct LookaheadLine
    {
        std::vector<float> buffer;
        std::int32_t capacity = 0, delay = 0, writePosition = 0;
    };

    double rate = 48000.0;
    CompressorSettings stored;
    CompressorDetector det;
    std::vector<LookaheadLine> lines;
    std::int32_t lookahead = -1;
    std::int32_t largestLookahead = 0;
    double makeUpTargetDb = 0.0, makeUpDb = 0.0, makeUpStep = 0.0, previousMakeUpTarget = 0.0;
    std::int32_t makeUpCountdown = 0, makeUpRampLength = 1;
    bool ready = false;
    bool makeUpSnap = true;
};
} // namespace kestruneamp
