#include "GainDial.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
GainDial GainDial::of (float gain, int sweep, const std::vector<double>& q, bool smoothing, bool boostOn)
{
    GainDial dial;
    double p = sweep * std::clamp (static_cast<double> (gain) / 10.0, 0.0, 1.0);
    const auto n = q.size();

    if (! smoothing && n > 0)
    {
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < n; ++i)
            if (std::abs (q[i] - p) < std::abs (q[nearest] - p))
                nearest = i;
        p = q[nearest];
    }

    if (boostOn)
    {
        if (n < 2)
        {
            dial.extraDb = 6.0f;
            if (n == 1)
                p = q[0];
        }
        else
        {
            // The fractional capture index of p, then two captures up the dial.
            double f = static_cast<double> (n - 1);
            if (q[1] > p)
                f = (p - q[0]) / (q[1] - q[0]);
            else
                for (std::size_t i = 1; i + 1 < n; ++i)
                    if (q[i + 1] > p)
                    {
                        f = static_cast<double> (i) + (p - q[i]) / (q[i + 1] - q[i]);
                        break;
                    }

            const double r = f + 2.0;
            const auto top = static_cast<double> (n - 1);
            if (r >= top)
            {
                dial.extraDb = static_cast<float> (3.0 * (r - top));
                p = q[n - 1];
            }
            else if (r < 0.0)
            {
                p = q[0] + r * (q[1] - q[0]);
            }
            else
            {
                const auto i = static_cast<std::size_t> (std::floor (r));
                p = q[i] + (r - static_cast<double> (i)) * (q[i + 1] - q[i]);
            }
        }
    }
    dial.position = p;
    return dial;
}
} // namespace kestruneamp
