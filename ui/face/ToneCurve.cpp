#include "ToneCurve.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
namespace rig = wendmark::rigplayer;

double bandResponseDb (const ToneBand& band, double hz)
{
    if (! (band.hz > 0.0) || ! (band.q > 0.0))
        return 0.0;

    const double a = std::pow (10.0, band.gainDb / 40.0);
    const double w = hz / band.hz;
    const double w2 = w * w;
    const double k = std::sqrt (a) * w / band.q;
    const double k2 = k * k;

    const auto ratioDb = [] (double numerator, double denominator) {
        return numerator > 0.0 && denominator > 0.0 ? 10.0 * std::log10 (numerator / denominator) : 0.0;
    };
    const auto highShelf = [&] {
        return ratioDb (a * a * ((1.0 - a * w2) * (1.0 - a * w2) + k2), (a - w2) * (a - w2) + k2);
    };

    switch (band.type)
    {
        case rig::lowShelf:
            return ratioDb (a * a * ((a - w2) * (a - w2) + k2), (1.0 - a * w2) * (1.0 - a * w2) + k2);
        case rig::bell:
        {
            const double edge = (1.0 - w2) * (1.0 - w2);
            const double up = w * a / band.q;
            const double down = w / (a * band.q);
            return ratioDb (edge + up * up, edge + down * down);
        }
        case rig::highShelf:
            return highShelf();
        case rig::tilt:
            return highShelf() - band.gainDb * band.pivot;
        default:
            return 0.0;
    }
}

double toneCurveHz (int point)
{
    return 30.0 * std::pow (16000.0 / 30.0, static_cast<double> (point) / static_cast<double> (toneCurvePoints - 1));
}

std::vector<float> toneCurve (const rig::Section& section)
{
    std::vector<ToneBand> bands;
    const std::vector<double>* measured = nullptr;

    if (! section.sections.empty())
    {
        // A swept band drawn at the far end of its range (the near end when that one is 0).
        for (const auto& band : section.sections)
            bands.push_back ({ band.type, band.hz, band.q,
                               std::abs (band.range_db[1]) > 1e-6 ? band.range_db[1] : band.range_db[0], band.pivot });
    }
    else if (! section.positions.empty())
    {
        const auto& last = section.positions.back();
        for (const auto& band : last.sections)
            bands.push_back ({ band.type, band.hz, band.q, band.gain_db, band.pivot });
        measured = &last.db;
    }

    std::vector<double> values (toneCurvePoints, 0.0);
    for (int j = 0; j < toneCurvePoints; ++j)
    {
        const double hz = toneCurveHz (j);
        if (! bands.empty())
        {
            for (const auto& band : bands)
                values[static_cast<size_t> (j)] += bandResponseDb (band, hz);
        }
        else if (measured != nullptr && measured->size() >= 2)
        {
            const double low = section.grid.f_lo > 0.0 ? section.grid.f_lo : 20.0;
            const double high = section.grid.f_hi > low ? section.grid.f_hi : 20000.0;
            const double x = std::clamp (std::log (hz / low) / std::log (high / low), 0.0, 1.0)
                             * static_cast<double> (measured->size() - 1);
            const auto below = std::min (static_cast<size_t> (x), measured->size() - 2);
            const double t = x - static_cast<double> (below);
            values[static_cast<size_t> (j)] = (*measured)[below] + t * ((*measured)[below + 1] - (*measured)[below]);
        }
    }

    const auto [lo, hi] = std::minmax_element (values.begin(), values.end());
    const double span = *hi - *lo;
    std::vector<float> curve (values.size(), 0.5f);
    if (span >= 0.1)
        for (size_t j = 0; j < values.size(); ++j)
            curve[j] = static_cast<float> ((values[j] - *lo) / span);
    return curve;
}
} // namespace kestruneamp::face
