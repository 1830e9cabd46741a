#include "SignalLevels.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::firstrun
{
SignalLevels levelsOf (const std::vector<float>& signal)
{
    SignalLevels levels;
    double energy = 0.0;
    double peak = 0.0;
    for (const float x : signal)
    {
        if (! std::isfinite (x))
        {
            levels.finite = false;
            continue;
        }
        energy += static_cast<double> (x) * x;
        peak = std::max (peak, static_cast<double> (std::abs (x)));
    }

    // Below -300 dB counts as silence.
    const auto db = [] (double amplitude) { return amplitude > 1.0e-15 ? 20.0 * std::log10 (amplitude) : -300.0; };
    levels.rmsDb = signal.empty() ? -300.0 : db (std::sqrt (energy / static_cast<double> (signal.size())));
    levels.peakDb = db (peak);
    return levels;
}
} // namespace kestruneamp::firstrun
