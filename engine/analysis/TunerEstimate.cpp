#include "TunerAnalysis.h"

namespace kestruneamp
{
// Built by the estimation issue: the passes over the window, the partial fits and the verdicts
// that publish the readings. Until then the stand-in spends the seam's work per call and
// finishes a window after its number of steps without publishing anything.
std::int32_t TunerAnalysis::estimatePitch() noexcept
{
    ++estimateSeam.calls;
    workDone += estimateSeam.workPerStep;
    if (++stage < estimateSeam.stepsPerWindow)
        return 0;
    analysisRunning = false;
    ++estimateSeam.windowsFinished;
    return 1;
}
} // namespace kestruneamp
