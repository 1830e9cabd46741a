#pragma once

#include "CompHistory.h"
#include "CompressorCharacter.h"
#include "CompressorCore.h"
#include "MixRamp.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The COMP block: a one-channel compressor with five characters ("Smooth", "Punchy", "Opto",
// "FET", "Squash"), attack and release choices, an automatic make-up gain, a parallel amount and
// a gain-reduction history for the editor's graph. A feed-forward stage (serving "Smooth" and
// "Punchy") and a character stage (the other three) run side by side and are blended; switching
// character fades between them in 15 ms. prepare sizes everything; process runs on the audio
// thread and never allocates.
class Compressor
{
public:
    using Settings = CompressorSettings;
    using Curve = CompressorCurve;
    using Detector = CompressorDetector;

    enum Character
    {
        smooth,
        punchy,
        opto,
        fet,
        squash
    };
    enum Attack
    {
        attackSlow,
        attackMedium,
        attackFast
    };
    enum Release
    {
        releaseAuto,
        releaseFast,
        releaseSlow
    };

    // Sizes the compressor; an invalid rate (not in 0 .. 3 MHz) or block leaves it unprepared
    // (48 kHz is then used for the rate-derived constants).
    void prepare (int maxBlock, double sampleRate);

    // Snaps the smoothed amount (prepare-to-play, so the first block does not fade).
    void snapAmount (double amount) noexcept;

    // Audio thread: every state back to how prepare leaves it, the smoothed amount snapped (the
    // guitar chain's second compressor, when it is used again after a pause).
    void restart (double amount) noexcept;

    // Compresses n samples in place. ramp: the block's on/off ramp; the choices are indices as
    // in the enums; amount 0..1 (parallel), threshold dB (-48..0), ratio (1.5..10).
    void process (float* samples, int n, const MixRamp& ramp, int attack, int release, double amount,
                  double thresholdDb, double ratio, int character) noexcept;

    // Applies a settings record to the feed-forward stage.
    void applySettings (const Settings& settings) noexcept { core.applySettings (settings); }

    // The render chain sets it before each call: the history while the graph is open, else null.
    CompHistory* history = nullptr; // audio thread

    bool isPrepared() const noexcept { return prepared; }
    bool isActive() const noexcept { return active; }
    // The combined gain reduction of the last sample of the last block (dB, at most 0).
    float gainReductionDb() const noexcept { return publishedGainReduction.load (std::memory_order_relaxed); } // any thread (atomic)
    int controlPeriod() const noexcept { return period; }
    double currentThreshold() const noexcept { return threshold; }
    double currentRatio() const noexcept { return ratio; }
    double stageBlend() const noexcept { return blend; }
    const CompressorCore& feedForward() const noexcept { return core; }

private:
    void clearAll() noexcept;
    void controlUpdate (int attack, int release, int character) noexcept;
    void runSpan (float* samples, int start, int end, const MixRamp& ramp, float rampStep, int rampLength, bool outputEnabled,
                  double amountTarget, std::int64_t blockStartCounter) noexcept;

    double fs = 48000.0;
    int maxBlockSize = 0;
    int period = 48;
    double thresholdStep = 0.0, ratioStep = 0.0, amountStep = 0.0, blendStep = 0.0;
    double fadeLength = 720.0;
    double releaseMeasureCoefficient = 0.0, makeUpMemoryCoefficient = 0.0, peakDecay = 0.0;
    static constexpr double presenceGate = 0.0031622776601683794; // -50 dBFS

    // The detector's 30 Hz high-pass (transposed direct form II, double state).
    double hpB0 = 1.0, hpB1 = 0.0, hpB2 = 0.0, hpA1 = 0.0, hpA2 = 0.0, hpZ1 = 0.0, hpZ2 = 0.0;

    std::vector<float> dryCopy, feedForwardSignal, highPassed, characterSignal, feedForwardTrace, characterTrace,
        historyOutput, historyWet;

    std::atomic<float> publishedGainReduction { 0.0f }; // written by the audio thread
    double thresholdTarget = 0.0, threshold = 0.0;
    double ratioTarget = 4.0, ratio = 4.0;
    bool glideStarted = false;
    double amount = 0.0;
    double blend = 0.0, blendTarget = 0.0;
    bool blendStarted = false;
    CompressorCore core;
    CompressorCharacter character;
    bool characterRunning = false;
    int currentCharacter = 0;
    bool settingsApplied = false;
    Settings applied;

    double attackMs = 15.0, releaseMs = 200.0;
    double releaseMeasure = 0.0;
    double makeUpMemory = 0.0, makeUp = 0.0;
    double makeUpAttack = 0.0, makeUpRelease = 0.0;
    double dryPeak = 0.0;
    double startupDelay = 0.0;
    std::int64_t sampleCounter = 0;
    bool prepared = false, active = false, historyContinuing = false;
};
} // namespace kestruneamp
