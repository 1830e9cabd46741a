#include "WindowedSincResampler.h"

#include "WindowedSincKernel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace kestruneamp
{
namespace
{
constexpr double intLimit = 2147483647.0;
constexpr std::int64_t maximumOutput = 16'777'216;

// A row as the cache keeps it: the kernel's 2w weights for one fraction, then their sum.
void computeRow (const WindowedSincKernel& kernel, double fraction, double* row) noexcept
{
    row[2 * kernel.halfWidth] = kernel.computeRow (fraction, row);
}

// Rows cached by the exact bit pattern of their fraction, for ratios whose positions repeat
// (a factor of two meets only two fractions). Gives up after 4,095 misses without a hit, so
// ratios that never repeat pay for the lookups only briefly.
class SincKernelCache
{
public:
    SincKernelCache (std::int32_t rowWidth, std::int32_t outputCount)
        : rowWidth (rowWidth),
          maximumRows (std::max (1, std::min (outputCount, 1'048'576 / rowWidth)))
    {
        std::size_t tableLength = 1;
        while (tableLength < 2 * static_cast<std::size_t> (maximumRows))
            tableLength *= 2;
        keys.assign (tableLength, emptyKey);
        rowIndex.assign (tableLength, 0);
        mask = tableLength - 1;
    }

    bool isEnabled() const noexcept { return enabled; }

    // The row of this fraction: from the cache, or computed into scratch (and kept when there
    // is room and caching goes on).
    const double* row (double fraction, const WindowedSincKernel& kernel, double* scratch)
    {
        const auto key = std::bit_cast<std::uint64_t> (fraction);
        std::size_t entry = hash (key) & mask;
        while (keys[entry] != emptyKey && keys[entry] != key)
            entry = (entry + 1) & mask;

        if (keys[entry] == key)
        {
            ++hits;
            return rows.data() + static_cast<std::size_t> (rowIndex[entry]) * static_cast<std::size_t> (rowWidth);
        }

        if (hits == 0)
        {
            if (misses >= 4095)
                enabled = false;
            else
                ++misses;
        }

        computeRow (kernel, fraction, scratch);
        if (enabled && storedRows < maximumRows)
        {
            rows.insert (rows.end(), scratch, scratch + rowWidth);
            keys[entry] = key;
            rowIndex[entry] = storedRows++;
        }
        return scratch;
    }

private:
    static constexpr std::uint64_t emptyKey = ~std::uint64_t { 0 };

    // SplitMix64's finaliser.
    static std::uint64_t hash (std::uint64_t z) noexcept
    {
        z += 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    std::vector<std::uint64_t> keys;
    std::vector<std::int32_t> rowIndex;
    std::vector<double> rows;
    std::int32_t rowWidth;
    std::int32_t maximumRows;
    std::int32_t storedRows = 0;
    std::size_t mask = 0;
    bool enabled = true;
    std::int64_t hits = 0;
    std::int64_t misses = 0;
};
} // namespace

std::vector<float> resampleWindowedSinc (const float* input, std::int32_t count, double sourceRate,
                                         double targetRate, ResampleSpec spec)
{
    auto positiveFinite = [] (double v) { return std::isfinite (v) && v > 0.0; };
    if (input == nullptr || count <= 0 || ! positiveFinite (sourceRate) || ! positiveFinite (targetRate))
        return {};

    const double ratio = targetRate / sourceRate;
    if (! positiveFinite (ratio) || static_cast<double> (count) * ratio >= intLimit)
        return {};

    const std::int64_t rounded = std::llround (static_cast<double> (count) * ratio);
    if (rounded > maximumOutput || spec.halfWidth > 4096 || spec.beta > 53.0)
        return {};

    const std::int32_t halfWidth = std::max (1, spec.halfWidth);
    const double beta = spec.beta >= 0.0 ? spec.beta : 8.0;
    const double cutoff = spec.cutoff > 0.0 && spec.cutoff <= 1.0 ? spec.cutoff : 0.95;
    const auto outputCount = static_cast<std::int32_t> (std::max<std::int64_t> (1, rounded));
    if ((outputCount - 0.5) / ratio - 0.5 + halfWidth + 2 >= intLimit)
        return {};

    const auto kernel = WindowedSincKernel::make (halfWidth, beta, 0.5 * cutoff * std::min (ratio, 1.0));
    const std::int32_t taps = 2 * halfWidth;
    SincKernelCache cache (taps + 1, outputCount);
    std::vector<double> scratch (static_cast<std::size_t> (taps + 1));
    std::vector<float> output (static_cast<std::size_t> (outputCount));

    for (std::int32_t j = 0; j < outputCount; ++j)
    {
        const double x = (j + 0.5) / ratio - 0.5;
        const double floorX = std::floor (x);
        const auto m = static_cast<std::int64_t> (floorX);
        const double fraction = x - floorX;

        const double* row = scratch.data();
        if (m >= 0 && cache.isEnabled())
            row = cache.row (fraction, kernel, scratch.data());
        else
            computeRow (kernel, fraction, scratch.data());

        // Taps outside the input add nothing but still count in the weight sum.
        const std::int64_t firstTap = m - halfWidth + 1;
        const std::int64_t from = std::max<std::int64_t> (0, -firstTap);
        const std::int64_t to = std::min<std::int64_t> (taps, count - firstTap);
        double acc = 0.0;
        for (std::int64_t t = from; t < to; ++t)
            acc += row[t] * input[firstTap + t];

        const double weightSum = row[taps];
        output[static_cast<std::size_t> (j)] = weightSum == 0.0 ? 0.0f : static_cast<float> (acc / weightSum);
    }
    return output;
}
} // namespace kestruneamp
