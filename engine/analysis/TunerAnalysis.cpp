#include "TunerAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
namespace
{
constexpr std::uint32_t intakeLimit = static_cast<std::uint32_t> (TunerAnalysis::intakeSize);
static_assert (intakeLimit == TunerRing::readLimit, "one call takes at most what one ring read hands over");

// One section in transposed direct form II.
double runSection (const TunerAnalysis::Biquad& f, std::array<double, 2>& s, double x) noexcept
{
    const double y = f.b0 * x + s[0];
    s[0] = f.b1 * x - f.a1 * y + s[1];
    s[1] = f.b2 * x - f.a2 * y;
    return y;
}

std::int64_t roundedSamples (double seconds, double rate) noexcept
{
    return static_cast<std::int64_t> (std::lround (seconds * rate));
}
} // namespace

void TunerAnalysis::setStrings() noexcept
{
    for (std::size_t k = 0; k < targets.size(); ++k)
        targets[k] = stringTargetHz (midiNotes[k], reference);

    // Ascending target, ties by index: a stable insertion sort over the used strings.
    const int count = std::clamp (stringCount, 1, 6);
    for (int k = 0; k < 6; ++k)
        stringOrder[static_cast<std::size_t> (k)] = k;
    for (int k = 1; k < count; ++k)
        for (int j = k; j > 0 && targets[static_cast<std::size_t> (stringOrder[static_cast<std::size_t> (j)])] < targets[static_cast<std::size_t> (stringOrder[static_cast<std::size_t> (j - 1)])];
             --j)
            std::swap (stringOrder[static_cast<std::size_t> (j)], stringOrder[static_cast<std::size_t> (j - 1)]);

    searchCeiling = (0.36 * decimatedRate - 20.0) / 1.15;
    upperLimit = std::min (0.36 * decimatedRate, 1.15 * searchCeiling + 20.0);
    publishTargets();
}

void TunerAnalysis::setTuning (const Tuning& row, double referenceHz) noexcept
{
    tuningId = row.id;
    tuningLabel = row.label;
    stringCount = clampedStringCount (row.stringCount);
    midiNotes = row.midiNotes;
    setStrings();
    reference = referenceHz > 0.0 ? referenceHz : 440.0;
    setStrings();
}

void TunerAnalysis::publishTargets() noexcept
{
    result = TunerResult {};
    result.count = stringCount;
    for (std::size_t k = 0; k < targets.size(); ++k)
        result.readings[k].target = static_cast<float> (targets[k]);
}

void TunerAnalysis::reset() noexcept
{
    antiAliasState = {};
    highPassState = {};
    energyAccumulator = 0.0;
    decimationPhase = 0;
    std::fill (history.begin(), history.end(), 0.0f);
    decimatedCount = 0;
    cursorStarted = false;
    ringCursor = 0;

    fastEnergy = slowEnergy = level = notePeak = 0.0;
    notePeakValid = false;
    hopPhase = 0;
    hopCount = 0;
    energyHistory = {};
    onsetSeen = false;
    lastOnset = 0;
    onsetCount = 0;

    analysisRunning = false;
    windowOnsetId = 0;
    windowStart = 0;
    windowLength = 0;
    windowSeconds = 0.0;
    lastWindowTime = 0;
    lastWindowOnsetId = -1;
    workDone = 0.0;
    humHz = humSnapshotHz = 0.0;
    humMask = humSnapshotMask = 0;
    humLastRun = 0;
    publishTargets();
}

TunerAnalysis::TunerAnalysis()
{
    sizeBuffers();
}

void TunerAnalysis::sizeBuffers() noexcept
{
    // Assigning the sizes they already have reallocates nothing.
    history.assign (historySize, 0.0f);
    intake.assign (intakeSize, 0.0f);
    humSpectrum.assign (maxFftSize, Complex {});
    spectrum.assign (maxFftSize, Complex {});
    humMagnitudes.assign (maxFftSize / 2 + 1, 0.0);
    magnitudes.assign (maxFftSize / 2 + 1, 0.0);
    sortScratch.assign (maxFftSize / 2 + 1, 0.0);
    peaks.assign (maxPeaks, {});
    knownLines.assign (maxKnownLines, {});
    tracks.assign (maxTracks, {});
    fit.prepare();
    sweeps.prepare();
    verdicts.prepare();
    twiddles.resize (maxFftSize / 2);
    for (std::size_t k = 0; k < twiddles.size(); ++k)
    {
        const double angle = -2.0 * std::numbers::pi * static_cast<double> (k) / maxFftSize;
        twiddles[k] = { std::cos (angle), std::sin (angle) };
    }
}

void TunerAnalysis::prepare (double sampleRate) noexcept
{
    preparedRate = sampleRate;
    inputRate = std::max (sampleRate, 8000.0);
    decimation = std::max (1, static_cast<int> (std::lround (inputRate / 2400.0)));
    decimatedRate = inputRate / decimation;
    const double fs = inputRate, fd = decimatedRate;

    // Four pole pairs of an 8th-order Butterworth at 0.36 x the decimated rate, each given as
    // d = 2Q.
    const double w = 2.0 * std::numbers::pi * 0.36 * fd / fs;
    const double cw = std::cos (w), sw = std::sin (w);
    const std::array<double, 4> d { 1.01959116, 1.20268978, 1.79995244, 5.1258309 };
    for (std::size_t k = 0; k < antiAlias.size(); ++k)
    {
        const double alpha = sw / d[k];
        const double a0 = 1.0 + alpha;
        antiAlias[k] = { (1.0 - cw) / 2.0 / a0, (1.0 - cw) / a0, (1.0 - cw) / 2.0 / a0, -2.0 * cw / a0, (1.0 - alpha) / a0 };
    }
    {
        const double wh = 2.0 * std::numbers::pi * std::min (0.2 * fs, 1000.0) / fs;
        const double ch = std::cos (wh), alpha = std::sin (wh) / 1.41421356;
        const double a0 = 1.0 + alpha;
        onsetHighPass = { (1.0 + ch) / 2.0 / a0, -(1.0 + ch) / a0, (1.0 + ch) / 2.0 / a0, -2.0 * ch / a0, (1.0 - alpha) / a0 };
    }
    energyCoefficient = 1.0 - std::exp (-1.0 / (0.008 * fd));
    levelCoefficient = 1.0 - std::exp (-1.0 / (0.05 * fd));
    hop = std::max (4, static_cast<int> (roundedSamples (0.01, fd)));
    settleDelay = roundedSamples (0.25, fd);
    reanalysisInterval = roundedSamples (0.2, fd);
    minimumWindow = static_cast<std::int32_t> (roundedSamples (1.0, fd));

    sizeBuffers();
    reset();
    setStrings();
}

void TunerAnalysis::analyse (const TunerRing& ring) noexcept
{
    if (preparedRate <= 0.0)
        return;

    const double w0 = workDone;
    listen (ring);
    const auto now = static_cast<std::int64_t> (decimatedCount);
    if (! (analysisRunning && windowOnsetId == onsetCount && now - windowStart < historySize))
    {
        analysisRunning = false;
        tryStartWindow();
        if (! analysisRunning)
            return;
    }
    while (estimatePitch() == 0 && workDone - w0 < workBudget)
    {
    }
}

void TunerAnalysis::listen (const TunerRing& ring) noexcept
{
    if (preparedRate <= 0.0)
        return;

    const bool first = ! cursorStarted;
    if (first)
    {
        const std::uint32_t committed = ring.committedTotal();
        ringCursor = committed >= intakeLimit ? committed - intakeLimit : 0;
        cursorStarted = true;
    }
    const auto read = ring.readNew (ringCursor, intake.data(), duringIntake, duringIntakeContext);
    if (read.skipped > 0 && ! first)
    {
        // A gap: no window may span it, and it holds off the next one like an onset does.
        onsetSeen = true;
        lastOnset = static_cast<std::int64_t> (decimatedCount);
        analysisRunning = false;
    }
    for (std::uint32_t i = 0; i < read.copied; ++i)
        takeSample (static_cast<double> (intake[i]));

    const auto now = static_cast<std::int64_t> (decimatedCount);
    if (now - humLastRun >= static_cast<std::int64_t> (decimatedRate))
        searchHum();
}

void TunerAnalysis::takeSample (double x) noexcept
{
    double y = x;
    for (std::size_t k = 0; k < antiAlias.size(); ++k)
        y = runSection (antiAlias[k], antiAliasState[k], y);
    const double high = runSection (onsetHighPass, highPassState, x);
    energyAccumulator += high * high;

    if (++decimationPhase < decimation)
        return;
    decimationPhase = 0;
    const auto stored = static_cast<float> (y);
    history[static_cast<std::size_t> (decimatedCount % historySize)] = stored;
    ++decimatedCount;
    fastEnergy += energyCoefficient * (energyAccumulator / decimation - fastEnergy);
    slowEnergy += energyCoefficient * (fastEnergy - slowEnergy);
    const double squared = static_cast<double> (stored) * static_cast<double> (stored);
    level += levelCoefficient * (squared - level);
    notePeak = std::max (notePeak, level);
    hopStep();
    energyAccumulator = 0.0;
}

void TunerAnalysis::hopStep() noexcept
{
    if (++hopPhase < hop)
        return;
    hopPhase = 0;
    const double recent = std::max (0.0, *std::max_element (energyHistory.begin(), energyHistory.end()));
    std::copy_backward (energyHistory.begin(), energyHistory.end() - 1, energyHistory.end());
    energyHistory[0] = slowEnergy;
    ++hopCount;

    const double bound = 0.03 * floorAmplitude;
    if (! (slowEnergy > 2.0 * recent && slowEnergy > 0.5 * bound * bound))
        return;
    const auto now = static_cast<std::int64_t> (decimatedCount);
    const auto holdOff = static_cast<std::int64_t> (0.15 * decimatedRate);
    if (! onsetSeen || now - lastOnset > holdOff)
    {
        ++onsetCount;
        searchHum(); // looks at the quiet just before this note
        if (now > holdOff)
        {
            notePeakValid = true;
            notePeak = level;
        }
    }
    // A rise inside the hold-off is not counted but restarts it and the settle delay.
    onsetSeen = true;
    lastOnset = now;
}

void TunerAnalysis::tryStartWindow() noexcept
{
    const auto now = static_cast<std::int64_t> (decimatedCount);
    const std::int64_t base = onsetSeen ? lastOnset + settleDelay : 0;
    if (now < base + minimumWindow)
        return;
    if (onsetCount == lastWindowOnsetId && now - lastWindowTime < reanalysisInterval)
        return;
    const std::int64_t start = std::max (base, now >= maxWindow ? now - maxWindow : 0);
    const std::int64_t length = now - start;
    if (length < minimumWindow)
        return;

    lastWindowTime = now;
    lastWindowOnsetId = onsetCount;
    pass = stage = fitSweep = groupCursor = verdictCursor = 0;
    levelOk = {};
    retryCount = 0;
    retryFlag = false;
    halfDecays = {};
    analysisRunning = true;
    windowOnsetId = onsetCount;
    windowStart = start;
    windowLength = static_cast<std::int32_t> (length);
    humSnapshotHz = humHz;
    humSnapshotMask = humMask;
    avoidedFundamentals = {};
    windowSeconds = static_cast<double> (length) / decimatedRate;
}
} // namespace kestruneamp
