#include "Oversampler.h"

#include "ResamplerKernels.h"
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

void Oversampler::upsample (const float* const* inputs, int streams, int count, float* const* outputs) noexcept
{
    if (streams <= 0 || count <= 0)
        return;
    const auto& kernels = kernels::tables.active();
    const int used = std::min (streams, channels);
    for (int s = 0; s < used; ++s)
    {
        kernels::PolyphaseStream stream { phases.data(), paddedTaps, factor,
                                          upHistory.data() + static_cast<std::size_t> (2 * s * paddedTaps),
                                          upPosition[static_cast<std::size_t> (s)] };
        kernels.upsample (stream, inputs[s], outputs[s], count);
        upPosition[static_cast<std::size_t> (s)] = stream.position;
    }
}

void Oversampler::downsample (const float* const* inputs, int streams, int count, float* const* outputs) noexcept
{
    if (streams <= 0 || count <= 0)
        return;
    const auto& kernels = kernels::tables.active();
    const int used = std::min (streams, channels);
    for (int s = 0; s < used; ++s)
    {
        kernels::PolyphaseStream stream { prototype.data(), paddedLength, factor,
                                          downHistory.data() + static_cast<std::size_t> (2 * s * paddedLength),
                                          downPosition[static_cast<std::size_t> (s)] };
        kernels.downsample (stream, inputs[s], outputs[s], count);
        downPosition[static_cast<std::size_t> (s)] = stream.position;
    }
}
} // namespace kestruneamp
