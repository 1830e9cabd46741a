#include "TunerTrack.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
TunerDecimator TunerDecimator::forRate (double sampleRate) noexcept
{
    TunerDecimator d;
    d.rate = std::max (sampleRate, 8000.0);
    d.factor = std::max (1, static_cast<int> (std::lround (d.rate / 12000.0)));
    const double w = 2.0 * std::numbers::pi * 1500.0 / d.rate;
    const double cosW = std::cos (w);
    // The fourth-order Butterworth pair: Q 0.5411961 and 1.3065630.
    const double qTimesTwo[] = { 1.0823922, 2.61312592 };
    for (std::size_t k = 0; k < 2; ++k)
    {
        const double alpha = std::sin (w) / qTimesTwo[k];
        const double a0 = 1.0 + alpha;
        auto& s = d.sections[k];
        s.b0 = (1.0 - cosW) / 2.0 / a0;
        s.b1 = (1.0 - cosW) / a0;
        s.b2 = s.b0;
        s.a1 = -2.0 * cosW / a0;
        s.a2 = (1.0 - alpha) / a0;
    }
    return d;
}

void TunerTrack::setUp (double sampleRate)
{
    decimator = TunerDecimator::forRate (sampleRate);
    decimated.assign (maxDecimated, 0.0f);
    nsdf.assign (maxLags, 0.0f);
    energy.assign (maxDecimated + 1, 0.0);
    lastRate = sampleRate;
    historySize = 0;
    pitchHz = 0.0f;
    cents = 0.0f;
    historyCount = 0;
    noteState = 0;
    humMainsHz = 0;
}

TunerTrack::Measurement TunerTrack::measure (const TunerRing& ring) noexcept
{
    Measurement m;
    if (lastRate <= 0.0 || ! ring.snapshot (snapshot.data()))
        return m;
    const auto detection = detectPitch();
    m.pitch = detection.pitch;
    m.onsetAgoMs = detection.onsetAgoMs;

    const auto count = static_cast<int> (std::clamp<long> (std::lround (lastRate * 100.0 / 1000.0), 1, TunerRing::size));
    double sum = 0.0, squares = 0.0;
    for (int i = TunerRing::size - count; i < TunerRing::size; ++i)
    {
        const double x = snapshot[static_cast<std::size_t> (i)];
        sum += x;
        squares += x * x;
    }
    const double mean = sum / count;
    m.level = std::sqrt (std::max (0.0, squares / count - mean * mean));
    return m;
}

void TunerTrack::pushPitch (float pitch, std::int32_t now, double onsetAgoMs) noexcept
{
    bool restart = false;
    if (onsetAgoMs >= 0.0)
    {
        // What was heard before the note (the hum, the note before) is no reading of it, nor is
        // the hum heard through it.
        const auto onset = static_cast<std::int32_t> (static_cast<std::uint32_t> (now) - static_cast<std::uint32_t> (std::lround (onsetAgoMs)));
        const auto end = std::remove_if (pitchHistory.begin(), pitchHistory.begin() + historySize, [onset] (const PitchEntry& e) {
            return elapsedMs (onset, e.ms) > 0 || mainsOf (e.pitch) != 0;
        });
        historySize = static_cast<int> (end - pitchHistory.begin());
        if (mainsOf (pitch) != 0)
            pitch = 0.0f;
    }
    if (pitch > 0.0f)
    {
        if (historySize == 0 || elapsedMs (now, lastPitchMs) > 100)
        {
            historySize = 0;
            restart = true;
        }
        if (historySize == historyCapacity)
        {
            std::copy (pitchHistory.begin() + 1, pitchHistory.end(), pitchHistory.begin());
            --historySize;
        }
        pitchHistory[static_cast<std::size_t> (historySize++)] = { pitch, now };
        lastPitchMs = now;
    }
    else if (historySize == 0 || elapsedMs (now, lastPitchMs) > 700)
    {
        historySize = 0;
        pitchHz = 0.0f;
        return;
    }

    std::array<float, historyCapacity> sorted {};
    for (int i = 0; i < historySize; ++i)
        sorted[static_cast<std::size_t> (i)] = pitchHistory[static_cast<std::size_t> (i)].pitch;
    for (int i = 1; i < historySize; ++i)
        for (int j = i; j > 0 && sorted[static_cast<std::size_t> (j - 1)] > sorted[static_cast<std::size_t> (j)]; --j)
            std::swap (sorted[static_cast<std::size_t> (j - 1)], sorted[static_cast<std::size_t> (j)]);
    pitchHz = sorted[static_cast<std::size_t> (historySize / 2)];

    float c = 0.0f;
    if (pitchHz > 0.0f)
    {
        const double m = 12.0 * std::log2 (static_cast<double> (pitchHz) / referenceHz) + 69.0;
        c = static_cast<float> ((m - std::round (m)) * 100.0);
    }
    cents = restart ? c : cents + 0.3f * (c - cents);
}
} // namespace kestruneamp
