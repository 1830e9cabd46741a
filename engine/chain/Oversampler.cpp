#include "Oversampler.h"

#include "WindowedSincKernel.h"

#include <algorithm>

namespace kestruneamp
{
namespace
{
bool valid (int factor, int tapsPerPhase) noexcept
{
    return factor >= 2 && factor <= 64 && tapsPerPhase >= 4 && tapsPerPhase <= 1024;
}

int roundUpToFour (int n) noexcept { return (n + 3) & ~3; }
} // namespace

bool Oversampler::plan (int factor, int streams, int tapsPerPhase, Plan& plan) noexcept
{
    if (! valid (factor, tapsPerPhase))
        return false;
    const int ch = std::clamp (streams, 0, maxStreams);
    const int p = roundUpToFour (tapsPerPhase);
    const int n = roundUpToFour (factor * tapsPerPhase);
    plan = { n, p * factor, 2 * ch * p, 2 * ch * n, ch, ch };
    return true;
}

bool Oversampler::prepare (int newFactor, int streams, int newTapsPerPhase)
{
    if (! valid (newFactor, newTapsPerPhase))
        return false;

    factor = newFactor;
    tapsPerPhase = newTapsPerPhase;
    length = factor * tapsPerPhase;
    channels = std::clamp (streams, 0, maxStreams);
    paddedTaps = roundUpToFour (tapsPerPhase);
    paddedLength = roundUpToFour (length);

    // The prototype: a sinc at 0.45 of the base rate under a Kaiser window, normalised to sum 1.
    prototype.assign (static_cast<std::size_t> (paddedLength), 0.0f);
    const double cutoff = 0.9 * 0.5 / factor;
    const double i0Beta = besselI0 (9.0);
    const double centre = (length - 1) / 2.0;
    double sum = 0.0;
    for (int j = 0; j < length; ++j)
    {
        const double h = lowPassSinc (cutoff, j - centre);
        const double c = (2.0 * j - (length - 1)) / static_cast<double> (length - 1);
        const double w = kaiserWindow (c, 9.0, i0Beta);
        prototype[static_cast<std::size_t> (j)] = static_cast<float> (h * w);
        sum += h * w;
    }
    const auto scale = static_cast<float> (1.0 / sum);
    for (int j = 0; j < length; ++j)
        prototype[static_cast<std::size_t> (j)] *= scale;

    phases.assign (static_cast<std::size_t> (factor * paddedTaps), 0.0f);
    for (int k = 0; k < factor; ++k)
        for (int t = 0; t < tapsPerPhase; ++t)
            phases[static_cast<std::size_t> (k * paddedTaps + t)] = prototype[static_cast<std::size_t> (k + factor * t)];

    upHistory.assign (static_cast<std::size_t> (2 * channels * paddedTaps), 0.0f);
    downHistory.assign (static_cast<std::size_t> (2 * channels * paddedLength), 0.0f);
    upPosition.assign (static_cast<std::size_t> (channels), 0);
    downPosition.assign (static_cast<std::size_t> (channels), 0);
    return true;
}

void Oversampler::reset() noexcept
{
    std::fill (upHistory.begin(), upHistory.end(), 0.0f);
    std::fill (downHistory.begin(), downHistory.end(), 0.0f);
    std::fill (upPosition.begin(), upPosition.end(), 0);
    std::fill (downPosition.begin(), downPosition.end(), 0);
}

float Oversampler::dot (const float* a, const float* b, int paddedCount) noexcept
{
    // Eight lanes while they last, then four; the padding makes the count a multiple of four.
    float lanes[8] {};
    int t = 0;
    for (; t + 8 <= paddedCount; t += 8)
        for (int k = 0; k < 8; ++k)
            lanes[k] += a[t + k] * b[t + k];
    for (; t < paddedCount; t += 4)
        for (int k = 0; k < 4; ++k)
            lanes[k] += a[t + k] * b[t + k];
    return ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) + ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
}

void Oversampler::upsample (const float* const* inputs, int streams, int count, float* const* outputs) noexcept
{
    if (streams <= 0 || count <= 0)
        return;
    const int used = std::min (streams, channels);
    const auto gain = static_cast<float> (factor);
    for (int s = 0; s < used; ++s)
    {
        float* ring = upHistory.data() + static_cast<std::size_t> (2 * s * paddedTaps);
        int pos = upPosition[static_cast<std::size_t> (s)];
        const float* in = inputs[s];
        float* out = outputs[s];
        for (int i = 0; i < count; ++i)
        {
            pos = pos == 0 ? paddedTaps - 1 : pos - 1;
            ring[pos] = ring[pos + paddedTaps] = in[i];
            for (int k = 0; k < factor; ++k)
                out[i * factor + k] = gain * dot (phases.data() + k * paddedTaps, ring + pos, paddedTaps);
        }
        upPosition[static_cast<std::size_t> (s)] = pos;
    }
}

void Oversampler::downsample (const float* const* inputs, int streams, int count, float* const* outputs) noexcept
{
    if (streams <= 0 || count <= 0)
        return;
    const int used = std::min (streams, channels);
    for (int s = 0; s < used; ++s)
    {
        float* ring = downHistory.data() + static_cast<std::size_t> (2 * s * paddedLength);
        int pos = downPosition[static_cast<std::size_t> (s)];
        const float* in = inputs[s];
        float* out = outputs[s];
        for (int i = 0; i < count; ++i)
        {
            for (int k = 0; k < factor; ++k)
            {
                pos = pos == 0 ? paddedLength - 1 : pos - 1;
                ring[pos] = ring[pos + paddedLength] = in[i * factor + k];
            }
            out[i] = dot (prototype.data(), ring + pos, paddedLength);
        }
        downPosition[static_cast<std::size_t> (s)] = pos;
    }
}
} // namespace kestruneamp
