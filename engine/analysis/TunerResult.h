#pragma once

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
} // namespace kestruneamp
