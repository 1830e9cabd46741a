#pragma once

#include <cstdint>

namespace kestruneamp
{
// What the tuner driver remembers between ticks about the display mode: the tuning and reference
// the analyser's strings were last set from, the analyser's rate and floor, and the polyphonic
// display's choices. The processor owns it; the tuner strip reads showPoly. Message thread only.
struct TunerModeState
{
    const char* lastTuningId = nullptr; // into the tunings table; none before the first tick
    float lastReference = 0.0f;
    double analyserRate = 0.0;
    double cachedFloorDb = 0.0;
    bool floorValid = false;
    bool showPoly = false;     // the strip draws the per-string display
    bool analyserLive = false; // the analyser ran since it was last reset
    bool autoDecided = false;
    bool autoPoly = false;
    std::int32_t autoOnsetId = 0;
};
} // namespace kestruneamp
