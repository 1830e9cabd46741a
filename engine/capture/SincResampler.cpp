#include "capture/SincResampler.h"

#include "chain/WindowedSincKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wendmark::nam
{
namespace
{
constexpr double kaiserBeta = 8.6;
constexpr int maximumCapacity = 2'147'483'575; // leaves room for the 72 extra samples in an int
constexpr int extraHistory = 72;

bool positiveFinite (double v) noexcept { return std::isfinite (v) && v > 0.0; }

// Phase p of 512 shifts the kernel by p/512 of a sample; row 512 is the shift by one whole sample,
// so that interpolating between rows e and e + 1 never leaves the table. The cutoff is a fraction
// of the input Nyquist frequency.
std::vector<float> buildKernel (double cutoff)
{
    constexpr int taps = SincResampler::taps;
    std::vector<float> table (static_cast<std::size_t> ((SincResampler::phases + 1) * taps));
    const auto kernel = kestruneamp::WindowedSincKernel::make (SincResampler::halfTaps, kaiserBeta, cutoff / 2.0);
    double row[taps];

    for (int p = 0; p <= SincResampler::phases; ++p)
    {
        // Tap j meets history[index - 31 + j] for a read position p/512 past index.
        const double sum = kernel.computeRow (static_cast<double> (p) / SincResampler::phases, row);
        // Each phase sums to one, so a constant input comes out unchanged at every ratio.
        const double scale = sum != 0.0 ? 1.0 / sum : 1.0;
        for (int j = 0; j < taps; ++j)
            table[static_cast<std::size_t> (p * taps + j)] = static_cast<float> (sum != 0.0 ? row[j] * scale : row[j]);
    }
    return table;
}
} // namespace

void SincResampler::prepare (int capacity, double inRate, double outRate)
{
    if (! positiveFinite (inRate) || ! positiveFinite (outRate))
        inRate = outRate = 1.0;

    step = inRate / outRate;
    if (! std::isfinite (step) || step < 0.000001 || step <= 0.0 || step > 1'000'000.0)
        step = 1.0;

    bypass = inRate == outRate;
    position = 32.0;
    prepared = false;
    fill = 0;

    history.assign (static_cast<std::size_t> (std::clamp (capacity, 0, maximumCapacity)) + extraHistory, 0.0f);

    if (bypass)
    {
        table.clear();
        table.shrink_to_fit();
    }
    else
    {
        table = buildKernel (0.99 * std::min (outRate / inRate, 1.0));
    }

    fill = 64;
    prepared = true;
}

void SincResampler::dropOldest (int count) noexcept
{
    std::memmove (history.data(), history.data() + count, static_cast<std::size_t> (fill - count) * sizeof (float));
    fill -= count;
}

void SincResampler::push (const float* src, int n) noexcept
{
    if (! prepared || n <= 0 || src == nullptr)
        return;

    const auto size = static_cast<int> (history.size());
    if (n > size)
    {
        // More than the whole history: only the newest samples can be kept.
        fill = 0;
        position = 31.0;
        src += n - size;
        n = size;
    }
    else if (n > size - fill)
    {
        const int k = std::min (n - (size - fill), fill);
        dropOldest (k);
        position = std::max (31.0, position - k);
    }

    std::memcpy (history.data() + fill, src, static_cast<std::size_t> (n) * sizeof (float));
    fill += n;
}

int SincResampler::pull (float* dst, int maxOut) noexcept
{
    if (! prepared || dst == nullptr)
        return 0;

    const kestruneamp::kernels::SincReader reader { table.data(), history.data(), fill, step, bypass };
    const int produced = kestruneamp::kernels::tables.active().sincRead (reader, position, dst, maxOut);

    // Keep 31 samples before the read position and drop the rest.
    const double consumed = std::floor (position) - (halfTaps - 1);
    const int d = consumed >= fill ? fill : static_cast<int> (consumed);
    if (d > 0)
    {
        dropOldest (d);
        position -= d;
    }
    return produced;
}

void SincResampler::reset() noexcept
{
    if (! prepared || history.size() < 64)
        return;
    fill = 64;
    std::fill (history.begin(), history.begin() + 64, 0.0f);
    position = 32.0;
}
} // namespace wendmark::nam
