#include "CompressorCore.h"

#include "TimeConstant.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestruneamp
{
void CompressorDetector::retime() noexcept
{
    curve.curveMode = requested.curveMode;
    const bool curveValid = std::isfinite (requested.threshold) && std::isfinite (requested.ratio) && requested.ratio > 1.0;
    curve.threshold = curveValid ? requested.threshold : 0.0;
    curve.ratio = curveValid ? requested.ratio : 1.0;
    curve.knee = std::isfinite (requested.knee) && requested.knee > 0.0 ? requested.knee : 0.0;
    curve.range = std::isfinite (requested.range) && requested.range > 0.0 ? std::min (requested.range, 400.0) : 0.0;

    attackMs = requested.attack;
    releaseMs = requested.release;
    attackCoefficient = timeConstantCoefficient (attackMs, rate);
    releaseCoefficient = timeConstantCoefficient (releaseMs, rate);

    if (requested.detectorMode != activeMode)
    {
        // Keep the level across a mode change: power <-> magnitude.
        if (requested.detectorMode == 1)
        {
            const float p = level * level;
            level = std::isfinite (p) ? p : 0.0f;
        }
        else
        {
            level = level > 0.0f ? std::sqrt (level) : 0.0f;
        }
        activeMode = requested.detectorMode;
    }
    averageMs = activeMode == 1 ? requested.averageMs : 0.0;
    averageCoefficient = timeConstantCoefficient (averageMs, rate);
}

void CompressorCore::prepare (double sampleRate)
{
    ready = false;
    rate = sampleRate;
    largestLookahead = 0;
    lines.assign (1, LookaheadLine {});
    det.rate = std::isfinite (rate) && rate > 0.0 ? rate : 48000.0;
    det.activeMode = det.requested.detectorMode;
    det.averageMs = det.activeMode == 1 ? det.requested.averageMs : 0.0;
    det.averageCoefficient = timeConstantCoefficient (det.averageMs, det.rate);
    det.level = 0.0f;
    det.retime();
    makeUpRampLength = std::max (1, static_cast<int> (std::lround (0.03 * rate)));
    lookahead = -1;
    makeUpSnap = true;
    applySettings (stored);
    clearState();
    ready = true;
}

void CompressorCore::applySettings (const CompressorSettings& settings) noexcept
{
    stored = settings;
    det.requested = settings;
    det.retime();

    int samples = 0;
    if (std::isfinite (settings.lookahead) && settings.lookahead > 0.0)
        samples = static_cast<int> (std::lround (std::min (settings.lookahead, 250.0) / 1000.0 * rate));
    samples = std::clamp (samples, 0, std::max (largestLookahead, 0));
    for (auto& line : lines)
        line.delay = largestLookahead < 0 ? 0 : std::min (samples, line.capacity);
    if (samples != lookahead)
    {
        for (auto& line : lines)
        {
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
            line.writePosition = 0;
        }
    }
    lookahead = samples;

    makeUpTargetDb = std::isfinite (settings.makeUp) ? settings.makeUp : 0.0;
    if (settings.autoMakeUp)
        makeUpTargetDb += -0.5 * det.curve.gainDb (0.0);

    if (makeUpSnap || makeUpRampLength <= 0)
    {
        makeUpDb = makeUpTargetDb;
        makeUpCountdown = 0;
        makeUpSnap = false;
    }
    else if (makeUpTargetDb != previousMakeUpTarget)
    {
        makeUpDb = std::clamp (makeUpDb, -1.0e6, 1.0e6);
        makeUpCountdown = makeUpRampLength;
        makeUpStep = (std::clamp (makeUpTargetDb, -1.0e6, 1.0e6) - makeUpDb) / makeUpRampLength;
    }
    previousMakeUpTarget = makeUpTargetDb;
}

void CompressorCore::clearState() noexcept
{
    det.level = 0.0f;
    det.smoothedGainDb = 0.0f;
    for (auto& line : lines)
    {
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        line.writePosition = 0;
    }
}

void CompressorCore::run (const float* detectorInput, float* signal, float* trace, int n) noexcept
{
    const bool power = det.activeMode == 1;
    const float c = det.averageCoefficient;
    float envelope = det.level;
    float s = det.smoothedGainDb;
    auto& line = lines.front();

    for (int i = 0; i < n; ++i)
    {
        float d = std::fabs (detectorInput[i]);
        d = std::isfinite (d) ? std::min (d, 1.0e6f) : 0.0f;
        if (power)
            d *= d;
        envelope = d + (envelope - d) * c;
        const double level = 20.0f * std::log10 (std::max (power ? std::sqrt (envelope) : envelope, 1e-12f));
        const auto g = static_cast<float> (det.curve.gainDb (level));
        s = g + (s - g) * (std::fabs (g) > std::fabs (s) ? det.attackCoefficient : det.releaseCoefficient);
        trace[i] = s;

        float x = signal[i];
        if (line.delay > 0)
        {
            float& slot = line.buffer[static_cast<std::size_t> (line.writePosition)];
            const float delayed = slot;
            slot = x;
            x = delayed;
            line.writePosition = (line.writePosition + 1) % line.delay;
        }

        double gainDb = s;
        if (makeUpCountdown > 0)
        {
            makeUpDb = --makeUpCountdown == 0 ? makeUpTargetDb : makeUpDb + makeUpStep;
        }
        gainDb += makeUpDb;
        signal[i] = x * (gainDb < -400.0 ? 1e-20f : std::exp (static_cast<float> (gainDb) * 0.11512925f));
    }

    if (! std::isfinite (envelope) || envelope < (power ? 1e-30f : 1e-15f))
        envelope = 0.0f;
    if (! std::isfinite (s) || std::fabs (s) < 1e-15f)
        s = 0.0f;
    det.level = envelope;
    det.smoothedGainDb = s;
}
} // namespace kestruneamp
