#include "BiquadDesign.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace kestruneamp
{
Biquad bilinearFirstOrder (bool highPass, double k) noexcept
{
    const double a1 = (k - 1.0) / (k + 1.0);
    if (highPass)
        return { 1.0 / (1.0 + k), -1.0 / (1.0 + k), 0.0, a1, 0.0 };
    return { k / (1.0 + k), k / (1.0 + k), 0.0, a1, 0.0 };
}
} // namespace kestruneamp

namespace cabir::synth
{
namespace
{
constexpr double cutRate = 48000.0;
} // namespace

Biquad designBiquad (std::string_view type, double f0, double q, double gainDb, double sampleRate)
{
    using kestruneamp::CookbookShape;
    constexpr std::pair<std::string_view, CookbookShape> shapes[] = {
        { "lp", CookbookShape::lowPass },
        { "hp", CookbookShape::highPass },
        { "peak", CookbookShape::peak },
        { "lowshelf", CookbookShape::lowShelf },
        { "highshelf", CookbookShape::highShelf },
    };
    for (const auto& [name, shape] : shapes)
        if (type == name)
            return kestruneamp::cookbookBiquad (shape, f0, q, gainDb, sampleRate);
    return {};
}

void addCutSections (std::vector<Biquad>& sections, bool highPass, std::int32_t slope, double hz)
{
    if (slope <= 6)
    {
        sections.push_back (kestruneamp::bilinearFirstOrder (highPass, std::tan (std::numbers::pi * hz / cutRate)));
        return;
    }

    // Butterworth pole pairs of an order slope/6 filter.
    const std::int32_t order = slope / 6;
    const auto shape = highPass ? kestruneamp::CookbookShape::highPass : kestruneamp::CookbookShape::lowPass;
    for (std::int32_t k = 0; k < slope / 12; ++k)
    {
        const double q = 1.0 / (2.0 * std::cos ((2 * k + 1) * std::numbers::pi / (2.0 * order)));
        sections.push_back (kestruneamp::cookbookBiquad (shape, hz, q, 0.0, cutRate));
    }
}
} // namespace cabir::synth
