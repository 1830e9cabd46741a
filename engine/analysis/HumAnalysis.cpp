#include "HumAnalysis.h"

namespace kestruneamp
{
void HumAnalysis::prepare (float widthPlaying, float widthQuiet, float upTo) noexcept
{
    reserved0 = 0;
    detectedMains = 0;
    reserved1 = 0;
    reservedFlag = false;
    reservedLevelDb = -200.0f;
    learn.flagA = learn.flagB = false;
    learn.quietMs = -1.0f;
    mode = -1;
    if (widthPlaying == -1.0f && widthQuiet == -1.0f && upTo == -1.0f)
        return;
    widthPlayingHz = widthPlaying;
    widthQuietHz = widthQuiet;
    // Above 1,200 Hz the search reaches a little past the setting, with the long series.
    upperHz = upTo > 1200.0f ? upTo * 52.0f / 50.0f : 2000.0f;
    harmonicCount = upTo > 1200.0f ? 128 : 24;
}
} // namespace kestruneamp
