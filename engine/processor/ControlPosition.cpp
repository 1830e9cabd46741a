#include "ControlPosition.h"

namespace kestruneamp
{
double controlPosition (const wendmark::rigplayer::Section& section)
{
    const auto& setting = section.default_.empty() ? section.reference : section.default_;

    if (section.sweep > 0)
    {
        double norm = 0.5;
        return section.normOf (setting, norm) ? norm : 0.5;
    }

    const auto& positions = section.positions;
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i].value == setting)
            return positions.size() > 1 ? static_cast<double> (i) / static_cast<double> (positions.size() - 1) : 0.0;
    return 0.5;
}
} // namespace kestruneamp
