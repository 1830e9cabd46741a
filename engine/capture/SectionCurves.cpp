#include "capture/SectionCurves.h"

#include <algorithm>
#include <cmath>

namespace wendmark::rigplayer
{
namespace
{
// Below this the measurements are not played: the curves are held flat there.
constexpr double lowestHeldHz = 50.0;

// A section of measured curves: positions without bands whose first position stands for no
// frequency (a selector section's positions do).
bool isCurveSection (const Section& section, int placement)
{
    const auto& positions = section.positions;
    return section.placement == (placement == 0 ? "pre" : "post") && ! positions.empty()
           && std::none_of (positions.begin(), positions.end(), [] (const Section::Position& p) { return ! p.sections.empty(); })
           && (! section.sections.empty() || ! (positions.front().hz > 0.0));
}

// The curve a section plays at a value: a numeric value blends the two positions around its norm,
// any other names a position.
bool sectionCurve (const Section& section, const std::string& value, std::size_t n, std::vector<double>& curve)
{
    const auto& positions = section.positions;
    double norm = 0.0;
    if (! section.normOf (value, norm))
    {
        const auto named = std::find_if (positions.begin(), positions.end(),
                                         [&] (const Section::Position& p) { return p.value == value && p.db.size() == n; });
        if (named == positions.end())
            return false;
        curve = named->db;
        return true;
    }

    std::vector<const Section::Position*> fitting;
    for (const auto& p : positions)
        if (p.db.size() == n)
            fitting.push_back (&p);
    if (fitting.empty())
        return false;
    if (fitting.size() == 1 || fitting.size() != positions.size() || ! (norm > fitting.front()->norm))
    {
        curve = fitting.front()->db;
        return true;
    }
    if (norm >= fitting.back()->norm)
    {
        curve = fitting.back()->db;
        return true;
    }

    std::size_t upper = 1;
    while (fitting[upper]->norm < norm)
        ++upper;
    const auto& lo = *fitting[upper - 1];
    const auto& hi = *fitting[upper];
    const double gap = hi.norm - lo.norm;
    const double t = gap > 1e-12 ? (norm - lo.norm) / gap : 0.0;
    curve = lo.db;
    for (std::size_t k = 0; k < n; ++k)
        curve[k] += (hi.db[k] - lo.db[k]) * t;
    return true;
}

// The curve, with its trusted range and the hold below 50 Hz, on the grid of its record; false
// when the grid is unusable.
bool onGrid (std::vector<double>& curve, const Grid& grid, const Trusted& trusted, std::vector<double>& frequencies)
{
    frequencies = gridFrequencies (grid);
    if (frequencies.empty())
        return false;
    curve = holdOutside (withinTrusted (std::move (curve), trusted), frequencies, lowestHeldHz, frequencies.back());
    return true;
}
} // namespace

int gridSize (const Grid& grid) { return grid.points < 1 ? 0 : std::max (grid.points, 2); }

std::vector<double> gridFrequencies (const Grid& grid)
{
    const int n = gridSize (grid);
    std::vector<double> frequencies;
    for (int k = 0; k < n; ++k)
    {
        const double f = grid.f_lo * std::pow (grid.f_hi / grid.f_lo, k / static_cast<double> (n - 1));
        // A grid from 0 Hz or to infinity has no log-frequency scale to read a curve on.
        if (! std::isfinite (f) || ! (f > 0.0))
            return {};
        frequencies.push_back (f);
    }
    return frequencies;
}

std::vector<double> withinTrusted (std::vector<double> curve, const Trusted& trusted)
{
    const bool declared = trusted.levels > 1
                          && (trusted.lo_index != 0 || trusted.hi_index != 0 || trusted.lo_hz > 0.0 || trusted.hi_hz > 0.0);
    if (! declared || curve.empty())
        return curve;
    if (trusted.hi_index < trusted.lo_index || (trusted.hi_hz > 0.0 && trusted.lo_hz >= trusted.hi_hz))
        return std::vector<double> (curve.size(), 0.0);

    const int last = static_cast<int> (curve.size()) - 1;
    const auto lo = static_cast<std::size_t> (std::clamp (trusted.lo_index, 0, last));
    const auto hi = static_cast<std::size_t> (std::clamp (trusted.hi_index, 0, last));
    std::fill (curve.begin(), curve.begin() + static_cast<std::ptrdiff_t> (lo), curve[lo]);
    std::fill (curve.begin() + static_cast<std::ptrdiff_t> (hi) + 1, curve.end(), curve[hi]);
    return curve;
}

std::vector<double> holdOutside (std::vector<double> curve, const std::vector<double>& frequencies, double low, double high)
{
    if (curve.size() != frequencies.size())
        return curve;
    if (low > 0.0 && high > 0.0 && low >= high)
        return std::vector<double> (curve.size(), 0.0);

    const auto size = curve.size();
    std::size_t first = 0;
    while (first < size && frequencies[first] < low)
        ++first;
    if (first < size)
        std::fill (curve.begin(), curve.begin() + static_cast<std::ptrdiff_t> (first), curve[first]);

    std::size_t last = size;
    while (last > 0 && frequencies[last - 1] > high)
        --last;
    if (last > 0)
        std::fill (curve.begin() + static_cast<std::ptrdiff_t> (last), curve.end(), curve[last - 1]);
    return curve;
}

double curveValueAt (const std::vector<double>& curve, const std::vector<double>& frequencies, double f)
{
    if (f <= frequencies.front())
        return curve.front();
    if (f >= frequencies.back())
        return curve.back();
    const auto j = static_cast<std::size_t> (std::lower_bound (frequencies.begin(), frequencies.end(), f) - frequencies.begin());
    const double f0 = frequencies[j - 1], f1 = frequencies[j];
    return curve[j - 1] + (curve[j] - curve[j - 1]) * std::log (f / f0) / std::log (f1 / f0);
}

std::vector<double> summedSectionCurve (const std::vector<Section>& sections, TextMap& values, int placement,
                                        const std::vector<double>& frequencies)
{
    std::vector<double> sum (frequencies.size(), 0.0);
    bool contributed = false;

    for (const auto& section : sections)
    {
        const int n = gridSize (section.grid);
        if (n == 0 || ! isCurveSection (section, placement))
            continue;

        std::vector<double> curve, grid;
        if (! sectionCurve (section, values[section.name], static_cast<std::size_t> (n), curve)
            || ! onGrid (curve, section.grid, section.trusted, grid))
            continue;

        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += curveValueAt (curve, grid, frequencies[k]);
        contributed = true;
    }

    if (! contributed)
        sum.clear();
    return sum;
}

bool blendDryCurve (const Blend& blend, std::vector<double>& curve, std::vector<double>& frequencies)
{
    const int n = gridSize (blend.grid);
    curve = blend.dry;
    frequencies.clear();
    return n > 0 && curve.size() == static_cast<std::size_t> (n) && onGrid (curve, blend.grid, blend.trusted, frequencies);
}
} // namespace wendmark::rigplayer
