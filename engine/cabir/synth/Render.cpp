#include "Render.h"

#include "BinPressure.h"
#include "BlockPressure.h"
#include "ComplexFft.h"
#include "ForEachBin.h"
#include "RenderContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cabir::synth
{
namespace
{
// The spectrum made Hermitian, back to time, cut and its end faded by a half raised cosine.
std::vector<double> impulseFromSpectrum (const Cab& cab, std::vector<std::complex<double>>& spectrum)
{
    const auto n = static_cast<std::uint32_t> (spectrum.size());
    for (std::uint32_t k = 1; k < n / 2; ++k)
        spectrum[n - k] = std::conj (spectrum[k]);
    spectrum[0] = 0.0;
    complexFft (spectrum, true);

    const auto length = static_cast<std::int32_t> (std::min<long> (std::lround (cab.lengthMs * cab.sampleRate / 1000.0), static_cast<long> (n)));
    const auto fade = std::lround (cab.sampleRate * cab.tailFadeMs / 1000.0);
    std::vector<double> out (static_cast<std::size_t> (length));
    for (std::int32_t i = 0; i < length; ++i)
    {
        const double weight = i < length - fade ? 1.0 : 0.5 + 0.5 * std::cos (std::numbers::pi * static_cast<double> (i - (length - fade)) / static_cast<double> (fade));
        out[static_cast<std::size_t> (i)] = weight * spectrum[static_cast<std::size_t> (i)].real();
    }
    return out;
}
} // namespace

std::vector<double> render (const Cab& cab, std::uint32_t n, std::uint32_t)
{
    return render (cab, n, RenderOptions {});
}

std::vector<double> render (const Cab& cab, std::uint32_t n, const RenderOptions& options)
{
    if (cab.driverXy.empty())
        return std::vector<double> (n, 0.0);

    // A room's tail needs room in the transform. The doubling stops before the size wraps, so a
    // length no transform can hold fails on allocation instead of looping for ever.
    if (n >= 8193 && cab.roomWidthM > 0.0)
        while (cab.lengthMs * 1.1 * cab.sampleRate / 1000.0 > n && n < 0x80000000u)
            n *= 2;

    RenderContext context = prepareRender (cab, n);
    if (options.referenceBins)
        forEachBin (
            n / 2 + 1, [&context] (std::uint32_t begin, std::uint32_t end) {
                for (std::uint32_t k = begin; k < end; ++k)
                    binPressure (context, k);
            },
            options.tasks);
    else
    {
        const BlockPlan plan (context);
        forEachBin (
            n / 2 + 1, [&context, &plan] (std::uint32_t begin, std::uint32_t end) { blockPressure (context, plan, begin, end); }, options.tasks);
    }
    return impulseFromSpectrum (cab, context.spectrum);
}
} // namespace cabir::synth
