#pragma once

#include "TunerRing.h"
#include "Tunings.h"

#include <array>
#include <cstdint>

namespace kestruneamp
{
// What the polyphonic analyser measured of one string.
struct StringReading
{
    // 0 no reading; 1 seen but not measurable; 2 measured within 100 cents of the target; 3
    // measured further off. "Measured" is (state with its lowest bit cleared) == 2.
    std::uint8_t state = 0;
    float cents = 0.0f;     // 1,200 x log2 (frequency / target)
    float frequency = 0.0f; // Hz
    float target = 0.0f;    // Hz
    float sigma = 0.0f;     // uncertainty in cents
    float level = -200.0f;  // dB; -200 when none

    bool measured() const noexcept { return (state & ~1u) == 2; }
};

// The analyser's published record: replaced as a whole at the end of a window, on a reset and on
// a new tuning or reference, so a reader on the message thread always sees a complete record.
struct TunerResult
{
    std::int32_t count = 0;
    std::array<StringReading, 6> readings {};
    float windowMs = 0.0f; // 0 until a window has been published
    double windowEnd = 0.0;
    std::int32_t onsetId = 0;
    std::uint8_t single = 0;
};

// The polyphonic pitch analyser: the strings of the selected tuning with their targets, and the
// record it publishes per string. The processor owns it; the tuner driver keeps its strings in
// step with the tuning and runs it in the polyphonic displays. Message thread only.
//
// The analysis itself is still to come: prepare only remembers the rate and analyse reads
// nothing, so the record keeps its targets with every string unmeasured.
class TunerAnalysis
{
public:
    // The tuning row as the driver copied it (count clamped to 1..6).
    const char* tuningId = nullptr;
    const char* tuningLabel = nullptr;
    std::int32_t stringCount = 6;
    std::array<std::int32_t, 6> midiNotes { 40, 45, 50, 55, 59, 64 };
    double reference = 440.0;      // Hz
    double floorAmplitude = 0.001; // 10^(floor dB / 20)
    std::array<double, 6> targets {};
    TunerResult result;

    // The strings' target frequencies from the notes and the reference, and a fresh record.
    void setStrings() noexcept;
    // Copies a tuning row (count clamped), then takes the reference (440 when not above 0).
    void setTuning (const Tuning& row, double referenceHz) noexcept;
    // Forgets everything analysed; the record holds the strings' targets only.
    void reset() noexcept;

    // Stand-ins until the analysis is built: the rate is remembered, the ring is not read.
    void prepare (double sampleRate) noexcept { preparedRate = sampleRate; }
    void analyse (const TunerRing&) noexcept {}
    double rate() const noexcept { return preparedRate; }

private:
    double preparedRate = 0.0;
};
} // namespace kestruneamp
