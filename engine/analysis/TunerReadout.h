#pragma once

#include "TunerRing.h"

#include <array>
#include <cstdint>

namespace kestruneamp
{
// One band of the strobe readout: the input mixed down against an oscillator at a multiple of
// the target, low-passed by four one-pole stages; the phase drift of the result, once the band
// has settled, is what the strobe draws. Message thread only.
struct StrobeBand
{
    // A unit phasor as (cos 2 pi phase, -sin 2 pi phase).
    struct Phasor
    {
        double c = 1.0, s = 0.0;
    };

    bool active = false;         // the band's frequency lies below 0.45 x rate
    double phase = 0.0;          // cycles, 0..1
    double phaseIncrement = 0.0; // cycles per sample
    Phasor oscillator;
    Phasor rotation;
    std::array<double, 4> inPhase {}, quadrature {};
    double lastI = 0.0, lastQ = 0.0; // the filter output at the previous 16-sample step
    double magnitude = 0.0;
    std::int32_t lockSamples = 0; // up to settleSamples
    bool locked = false;
    double unwrappedCycles = 0.0; // phase drift in cycles of the band, accumulated
    double displayPhase = 0.0;    // 0..1, the phase the strobe draws
    double rate = 0.0;            // smoothed drift speed, normalised to 440 Hz
    float level = 0.0f;           // magnitude relative to the strongest locked band

    // Clears the filters, the lock, the rate and the level; the phases stay.
    void clearLock() noexcept;
};

// The strobe readout: three bands at 1, 2 and 4 times the target note, gated by a power follower
// on the floor and held off after sudden drops, so a new pluck does not smear the display. The
// driver runs it on every tick of the "Strobe" display; the tuner strip reads strobeActive, note,
// targetHz and each band's displayPhase, rate and level. The processor owns it; message thread.
class TunerReadout
{
public:
    static constexpr std::array<std::int32_t, 3> multipliers { 1, 2, 4 };
    static constexpr int scratchSize = static_cast<int> (TunerRing::readLimit);

    // The rate-change set-up: the rate constants, then a reset, with needsReset left set.
    void setUp (double sampleRate, const TunerRing& ring) noexcept;
    // Forgets the note and every band; only samples written from now on are processed.
    void reset (const TunerRing& ring) noexcept;
    // One tick of the strobe display: reset if asked, retune to the track's pitch, then the new
    // ring samples through the bands. Needs a set-up (rate above 0) and floorPower.
    void tick (const TunerRing& ring, float pitchHz, float referenceHz) noexcept;
    // Picks the target note for a pitch; a held note survives wobble of up to 65 cents.
    void retune (float pitchHz, float referenceHz) noexcept;
    // Moves the oscillators on over n samples that are not filtered, and clears the note's
    // accumulators.
    void advancePhases (std::uint32_t n) noexcept;

    double rate = 0.0; // 0 before the first set-up
    double blend = 0.0;
    double targetHz = 0.0;
    double peakMagnitude = 0.0;
    double peakDecay = 1.0;
    double floorPower = 0.000001;
    double fastPower = 0.0, heldPower = 0.0;
    double fastCoefficient = 1.0;
    double energyAccumulator = 0.0;
    double slowPower = 0.0;
    double slowCoefficient = 1.0;
    double attackReference = 0.0;
    bool gateOpen = false, attacking = false;
    std::int32_t attackSamples = 0;
    std::int32_t holdSamples = 0;
    std::int32_t note = -1;
    float noteReference = 0.0f;
    bool hasNote = false;
    bool needsReset = true;
    bool strobeActive = false;
    bool showing = false;
    std::uint32_t readTotal = 0;
    std::uint32_t sampleCount = 0;
    std::int32_t settleSamples = 0;
    std::array<StrobeBand, 3> bands {};

private:
    std::array<float, scratchSize> scratch {};

    void process (const float* samples, std::uint32_t n) noexcept;
    void followPower() noexcept;
    void checkAttack() noexcept;
    void checkGate() noexcept;
    void updateLock (StrobeBand& band, std::int32_t multiplier) noexcept;
};
} // namespace kestruneamp
