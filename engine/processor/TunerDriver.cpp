#include "TunerDriver.h"

#include "analysis/Tunings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace kestruneamp
{
namespace
{
// Equal within a double's epsilon of the larger magnitude (or the smallest normal double).
bool sameRate (double a, double b) noexcept
{
    return std::abs (a - b) <= std::max (DBL_EPSILON * std::max (std::abs (a), std::abs (b)), DBL_MIN);
}
} // namespace

void TunerDriver::tick (const TunerContext& context, const TunerRing& ring) noexcept
{
    syncTuning (context);
    if (! context.editorOpen || ! context.tunerOn)
    {
        idle (context.display);
        return;
    }

    const double rate = context.sampleRate;
    if (rate > 0.0 && ! sameRate (rate, track.lastRate))
    {
        track.setUp (rate);
        readout.setUp (rate, ring);
    }

    track.lowestHz = std::clamp (context.lowBoundHz, 20.0, 400.0);
    track.floorAmplitude = std::pow (10.0, context.floorDb / 20.0);
    track.referenceHz = context.referenceHz > 0 ? static_cast<float> (context.referenceHz) : 440.0f;
    const std::int32_t now = context.clock != nullptr ? context.clock() : 0;

    // The pitch track fits the mains lines the analyser's hum search found beside the note; the
    // polyphonic displays run the whole analyser further down, the others only its listening.
    const bool polyphonic = context.display == poly || context.display == autoDisplay;
    if (! polyphonic && prepareAnalyser (context))
        analysis.listen (ring);
    track.humHz = analysis.humHz;

    const auto measured = track.measure (ring);
    track.pushPitch (measured.pitch, now, measured.onsetAgoMs);
    if (measured.level >= 0.0)
        track.updateNoteState (now, measured.level, track.pitchHz);
    else
        track.updateHumOnly();

    if (context.display == strobe)
    {
        readout.floorPower = std::pow (10.0, context.floorDb / 10.0);
        readout.strobeActive = true;
        if (readout.rate > 0.0)
            readout.tick (ring, track.pitchHz, track.referenceHz);
    }
    else
    {
        readout.needsReset = true;
        readout.strobeActive = false;
        if (context.display == poly || context.display == autoDisplay)
        {
            runPolyphonic (context, ring);
            return;
        }
    }
    leavePolyphonic();
}

void TunerDriver::syncTuning (const TunerContext& context) noexcept
{
    const auto& row = tunings[static_cast<std::size_t> (std::clamp (context.tuningRow, 0, numTunings - 1))];
    const auto reference = static_cast<float> (context.referenceHz);
    if (mode.lastTuningId != nullptr && std::strcmp (mode.lastTuningId, row.id) == 0 && reference == mode.lastReference)
        return;
    mode.lastTuningId = row.id;
    mode.lastReference = reference;
    analysis.setTuning (row, context.referenceHz);
}

void TunerDriver::runPolyphonic (const TunerContext& context, const TunerRing& ring) noexcept
{
    if (context.display == poly)
        mode.showPoly = true;
    const double rate = context.sampleRate;
    if (prepareAnalyser (context))
    {
        analysis.analyse (ring);
        mode.analyserLive = true;
    }
    if (context.display != autoDisplay)
        return;

    // "Auto" shows the strings while a chord (two measured strings or more) was heard since the
    // note's onset.
    const auto& result = analysis.result;
    const auto measured = static_cast<int> (std::count_if (result.readings.begin(), result.readings.end(),
                                                           [] (const StringReading& r) { return r.measured(); }));
    if (rate > 0.0 && result.windowMs > 0.0f && measured > 0)
    {
        if (mode.autoDecided && result.onsetId == mode.autoOnsetId)
            mode.autoPoly = mode.autoPoly || measured > 1;
        else
        {
            mode.autoDecided = true;
            mode.autoOnsetId = result.onsetId;
            mode.autoPoly = measured > 1;
        }
    }
    mode.showPoly = mode.autoPoly;
}

bool TunerDriver::prepareAnalyser (const TunerContext& context) noexcept
{
    const double rate = context.sampleRate;
    if (! (rate > 0.0))
        return false;
    if (rate != mode.analyserRate)
    {
        analysis.prepare (rate);
        mode.analyserRate = rate;
    }
    if (! mode.floorValid || context.floorDb != mode.cachedFloorDb)
    {
        analysis.floorAmplitude = std::pow (10.0, context.floorDb / 20.0);
        mode.cachedFloorDb = context.floorDb;
        mode.floorValid = true;
    }
    return true;
}

void TunerDriver::leavePolyphonic() noexcept
{
    mode.showPoly = false;
    mode.autoDecided = false;
    mode.autoPoly = false;
    if (mode.analyserLive)
    {
        analysis.reset();
        mode.analyserLive = false;
    }
}

void TunerDriver::idle (std::int32_t display) noexcept
{
    readout.strobeActive = display == strobe;
    readout.needsReset = true;
    leavePolyphonic();
    mode.showPoly = display == poly;
}
} // namespace kestruneamp
