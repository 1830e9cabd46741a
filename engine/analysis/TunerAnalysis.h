#pragma once

#include "FitSweep.h"
#include "PartialFit.h"
#include "StringVerdicts.h"
#include "TunerResult.h"
#include "TunerRing.h"
#include "Tunings.h"

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The polyphonic pitch analyser: the strings of the selected tuning with their targets, and the
// record it publishes per string. The processor owns it; the tuner driver keeps its strings in
// step with the tuning, runs it in the polyphonic displays and lets it listen (its intake, onsets
// and hum search) in the others, where the needle uses the hum it finds. Message thread only: every member
// below is touched by the message thread alone; the ring is the only thing shared with the audio
// thread.
//
// analyse takes the new ring samples, low-passes and decimates them to about 2,400 Hz into a
// history, watches for note onsets, looks for mains hum in the quiet before a note and hands the
// newest one to 1.7 seconds of a settled note to the estimation core, which may spread a window's
// work over several calls under a work budget.
class TunerAnalysis
{
public:
    static constexpr int historySize = 16384; // decimated samples kept; sample n lives at n mod 16,384
    static constexpr int intakeSize = 24576;  // the most new ring samples one call takes
    static constexpr int maxFftSize = 8192;
    static constexpr int maxWindow = 4096;
    static constexpr double workBudget = 2000000.0; // work units the core may spend per call

    using Complex = std::complex<double>;

    // The tuning row as the driver copied it (count clamped to 1..6).
    const char* tuningId = nullptr;
    const char* tuningLabel = nullptr;
    std::int32_t stringCount = 6;
    std::array<std::int32_t, 6> midiNotes { 40, 45, 50, 55, 59, 64 };
    double reference = 440.0;      // Hz
    double floorAmplitude = 0.001; // 10^(floor dB / 20)
    std::array<double, 6> targets {};
    // The string indices by ascending target (ties by index); the core seeds strings in this order.
    std::array<std::int32_t, 6> stringOrder { 0, 1, 2, 3, 4, 5 };
    // The highest fundamental the core looks at and the top of every spectral search: chosen so
    // that the upper limit is 0.36 x the decimated rate, where the anti-alias filter is 3 dB down.
    double searchCeiling = 0.0;
    double upperLimit = 0.0; // Hz
    TunerResult result;

    // Rates and constants of the last prepare (48 kHz values until then).
    double inputRate = 48000.0;
    std::int32_t decimation = 20;
    double decimatedRate = 2400.0;
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };
    std::array<Biquad, 4> antiAlias {}; // an 8-pole Butterworth low-pass at 0.36 x the decimated rate
    Biquad onsetHighPass {};
    double energyCoefficient = 0.0; // 8 ms one-pole at the decimated rate
    double levelCoefficient = 0.0;  // 50 ms one-pole at the decimated rate
    std::int32_t hop = 24;          // decimated samples between onset tests (10 ms)
    std::int64_t settleDelay = 600;
    std::int64_t reanalysisInterval = 480;
    std::int32_t minimumWindow = 2400;

    // Decimated history.
    std::vector<float> history;
    std::uint64_t decimatedCount = 0;

    // Onset detector.
    double fastEnergy = 0.0, slowEnergy = 0.0;
    double level = 0.0;    // 50 ms average of the squared decimated signal
    double notePeak = 0.0; // the largest level since the last onset
    bool notePeakValid = false;
    std::uint64_t hopCount = 0;
    bool onsetSeen = false;
    std::int64_t lastOnset = 0; // decimated sample number of the last rise or intake gap
    std::int32_t onsetCount = 0;

    // Pitch window scheduling.
    bool analysisRunning = false;
    std::int32_t windowOnsetId = 0;
    std::int64_t windowStart = 0;
    std::int32_t windowLength = 0;
    double windowSeconds = 0.0;
    std::int64_t lastWindowTime = 0;
    std::int32_t lastWindowOnsetId = -1;
    double workDone = 0.0; // work units spent by the hum search and the core
    double humSnapshotHz = 0.0;
    std::int32_t humSnapshotMask = 0;

    // The core's per-window control, cleared when a window starts.
    std::int32_t pass = 0, stage = 0, fitSweep = 0, groupCursor = 0, verdictCursor = 0;
    std::array<bool, 3> levelOk {};
    std::int32_t retryCount = 0;
    bool retryFlag = false;
    std::array<double, 6> avoidedFundamentals {};
    std::array<std::array<double, 2>, 6> halfDecays {};

    // Mains hum: the fitted fundamental (0 when no line was confirmed) and bit k for each
    // confirmed harmonic k = 1..20.
    double humHz = 0.0;
    std::int32_t humMask = 0;
    std::int64_t humLastRun = 0;

    // Work buffers of the hum search and the core.
    std::vector<Complex> humSpectrum, spectrum;
    std::vector<double> humMagnitudes, magnitudes, sortScratch;
    std::vector<Complex> twiddles; // e^(-2 pi i k / 8,192) for k = 0..4,095

    // Sizes every buffer once: their sizes do not depend on the rate, so the driver's first tick
    // in a polyphonic display, which prepares the analyser, allocates nothing.
    TunerAnalysis();

    // The strings' target frequencies from the notes and the reference, their order and the
    // search limits, and a fresh record.
    void setStrings() noexcept;
    // Copies a tuning row (count clamped), then takes the reference (440 when not above 0).
    void setTuning (const Tuning& row, double referenceHz) noexcept;
    // Forgets everything analysed; the record holds the strings' targets only.
    void reset() noexcept;

    // Rates, constants and filters for a sample rate (at least 8,000 Hz counts), every buffer
    // sized and cleared; then reset and setStrings.
    void prepare (double sampleRate) noexcept;
    // The 30 Hz step: takes the ring's new samples, updates the history, the onsets and the hum,
    // and advances the pitch window. Allocates nothing; does nothing before prepare.
    void analyse (const TunerRing& ring) noexcept;
    // The step without the pitch window: the ring's new samples, the history, the onsets and the
    // hum search, which the needle's pitch track needs in every display.
    void listen (const TunerRing& ring) noexcept;
    double rate() const noexcept { return preparedRate; }
    // Tests: called between the intake's copy from the ring and its overrun check, where a writer
    // may lap the reader (the ring's own hook).
    TunerRing::DuringCopy duringIntake = nullptr;
    void* duringIntakeContext = nullptr;

    // In-place radix-2 transform of n (a power of two, 2..8,192) points over the twiddle table;
    // adds 2.5 n log2 n to workDone.
    void fft (Complex* data, int n) noexcept;
    // The Hann-windowed transform of length decimated samples from start at one frequency, on the
    // scale of the FFT bins of the same windowed stretch; adds 8 x length to workDone.
    Complex directTransform (double hz, std::int64_t start, std::int32_t length) noexcept;
    // Looks for a 50 or 60 Hz harmonic series in the quiet stretch before now.
    void searchHum() noexcept;
    // Whether a line stands 10 dB over its neighbourhood, above the floor and equally strong in
    // both halves of the running hum search's stretch.
    bool isStableLine (double hz, double amplitude) noexcept;

    // One step of the pitch estimation core on the running window: 0 more steps needed, 1 the
    // window is finished and published, -1 abandoned below the floor.
    std::int32_t estimatePitch() noexcept;

    // The estimation core's pass: spectrum, noise and peaks of stage 0.
    static constexpr std::int32_t maxPeaks = 1024;
    static constexpr std::int32_t maxKnownLines = 128;
    static constexpr std::int32_t maxTracks = 128;
    static constexpr std::int32_t maxPartials = 40;
    // A frequency that a string's fundamental must not be taken from: a hum line or an avoided
    // fundamental and its multiples (avoid), or a predicted partial of a lower string.
    struct KnownLine
    {
        double frequency = 0.0;
        bool avoid = false;
    };
    std::int32_t passLength = 0;
    std::int32_t fftSize = 0;
    double noisePower = 0.0;
    double noiseAmplitude = 0.0;
    double peakThreshold = 0.0;
    std::vector<SpectralPeak> peaks; // maxPeaks
    std::int32_t peakCount = 0;
    double largestPeak = 0.0;
    std::vector<KnownLine> knownLines; // maxKnownLines
    std::int32_t knownLineCount = 0;
    std::array<StringHypothesis, 6> hypotheses {};
    // Per string the predicted frequency of partial k (1..40), Hz.
    std::array<std::array<double, maxPartials + 1>, 6> predictedPartials {};
    std::vector<PartialTrack> tracks; // maxTracks
    std::int32_t trackCount = 0;
    PartialFit fit;
    FitSweep sweeps;
    StringVerdicts verdicts;
    // The readings of each pass of the running window; pass 0's is published.
    std::array<TunerResult, 3> passResults {};

private:
    void takeSample (double x) noexcept;
    void hopStep() noexcept;
    void tryStartWindow() noexcept;
    void publishTargets() noexcept;
    void sizeBuffers() noexcept;
    // The steps of the estimation core.
    std::int32_t spectrumAndHypotheses() noexcept;
    void findPeaks() noexcept;
    void addKnownLine (double hz, bool avoid) noexcept;
    void hypothesise (std::int32_t s, std::int32_t orderIndex) noexcept;
    void predictPartials (std::int32_t s, double f1) noexcept;
    void buildTracks() noexcept;
    void setPassInputs() noexcept;
    std::int32_t endPass() noexcept;
    void checkAcrossPasses() noexcept;
    void clearPassResult (TunerResult& r) const noexcept;

    double preparedRate = 0.0;
    std::vector<float> intake;
    bool cursorStarted = false;
    std::uint32_t ringCursor = 0;
    std::array<std::array<double, 2>, 4> antiAliasState {};
    std::array<double, 2> highPassState {};
    double energyAccumulator = 0.0;
    std::int32_t decimationPhase = 0;
    std::int32_t hopPhase = 0;
    std::array<double, 15> energyHistory {}; // slow energy at the previous 15 hops, newest first
    // The running hum search's stretch, for isStableLine.
    struct HumStretch
    {
        std::int64_t start = 0;
        std::int32_t length = 0, half = 0, fftSize = 0;
        double seconds = 0.0, binWidth = 0.0;
    };
    HumStretch humStretch;
};
} // namespace kestruneamp
