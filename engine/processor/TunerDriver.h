#pragma once

#include "analysis/TunerAnalysis.h"
#include "analysis/TunerModeState.h"
#include "analysis/TunerReadout.h"
#include "analysis/TunerRing.h"
#include "analysis/TunerTrack.h"

#include <cstdint>

namespace kestruneamp
{
// What one tick of the tuner driver takes from its surroundings; the processor fills it from its
// rate, its editor, its parameters, the four tuner cells and the platform's clock, and tests fill
// it by hand.
struct TunerContext
{
    using Clock = std::int32_t (*)() noexcept; // a monotonic millisecond counter (wraps)

    double sampleRate = 0.0;
    bool editorOpen = false;
    bool tunerOn = true;            // `tuner_on` and the TUNER row present (on without a switch)
    std::int32_t display = 0;       // 0 "Needle", 1 "Strobe", 2 "Poly", 3 "Auto"
    std::int32_t tuningRow = 4;     // row of the tunings table
    std::int32_t referenceHz = 440; // not above 0 counts as 440
    std::int32_t floorDb = -60;
    double lowBoundHz = 25.0; // the edition's tuner low bound
    Clock clock = nullptr;
};

// The tuner's clock: on every 30 Hz tick it keeps the analyser's strings in step with the tuning
// and, while an editor is open and the tuner on, measures the ring's pitch (beside the mains lines
// the analyser's hum search found, which listens in every display), runs the note state and the
// hum-tone test, and drives what the display needs (the strobe readout, or the polyphonic
// analyser). It owns the tuner's records, which the displays read after the tick.
// Message thread only; after the set-up at a new rate no tick allocates.
class TunerDriver
{
public:
    enum Display
    {
        needle = 0,
        strobe = 1,
        poly = 2,
        autoDisplay = 3
    };

    TunerTrack track;
    TunerReadout readout;
    TunerModeState mode;
    TunerAnalysis analysis;

    void tick (const TunerContext& context, const TunerRing& ring) noexcept;

private:
    void syncTuning (const TunerContext& context) noexcept;
    void runPolyphonic (const TunerContext& context, const TunerRing& ring) noexcept;
    // The analyser prepared for the rate and the floor; false without a rate.
    bool prepareAnalyser (const TunerContext& context) noexcept;
    void leavePolyphonic() noexcept;
    void idle (std::int32_t display) noexcept;
};
} // namespace kestruneamp
