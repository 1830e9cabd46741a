#include "TapTempo.h"

#include "FaceClock.h"
#include "processor/Workspace.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestruneamp::face
{
TapTempo::TapTempo()
{
    gapsMs.reserve (5);
}

std::optional<int> TapTempo::tap (Workspace& workspace)
{
    const auto now = faceMilliseconds();
    std::optional<int> bpm;
    if (active)
    {
        const auto gap = now - lastTapMs;
        if (gap <= longestGapMs)
        {
            gapsMs.push_back (gap);
            if (gapsMs.size() > 4)
                gapsMs.erase (gapsMs.begin());
            const auto mean = std::accumulate (gapsMs.begin(), gapsMs.end(), 0.0) / static_cast<double> (gapsMs.size());
            bpm = std::clamp (static_cast<int> (std::lround (60000.0 / mean)), 40, 240);
        }
    }
    else
    {
        workspace.beginEdit ("Tap tempo");
        active = true;
        gapsMs.clear();
    }
    lastTapMs = now;
    return bpm;
}

bool TapTempo::end (Workspace& workspace)
{
    if (! active)
        return false;
    active = false;
    gapsMs.clear();
    workspace.endEdit();
    return true;
}
} // namespace kestruneamp::face
