#pragma once

#include <array>
#include <cstdint>

namespace kestruneamp
{
// One row of the tuner's tunings: strings listed from the lowest to the highest; rows with fewer
// than six strings fill the rest of the notes with 0.
struct Tuning
{
    const char* id;
    const char* label;
    std::int32_t stringCount; // used clamped to 1..6
    std::array<std::int32_t, 6> midiNotes;
};

// The short menu label and the capital display label of a tuning.
struct TuningLabels
{
    const char* id;
    const char* menuLabel;
    const char* capitalLabel;
};

constexpr int numTunings = 9;

// Rows 0 to 3 are the guitar tunings, rows 4 to 8 the bass tunings.
extern const std::array<Tuning, numTunings> tunings;
extern const std::array<TuningLabels, numTunings> tuningLabels;

// The contiguous run of rows a product of the given chain kind offers: rows 4 to 8 for the bass
// kind (1), rows 0 to 3 for any other kind.
struct TuningRows
{
    int first;
    int count;
};
TuningRows tuningRowsForChainKind (std::int32_t chainKind) noexcept;

// A string's target: reference x 2^((note - 69) / 12); a reference not above 0 counts as 440 Hz.
double stringTargetHz (std::int32_t midiNote, double referenceHz) noexcept;

// The number of strings of a row as used: clamped to 1..6.
std::int32_t clampedStringCount (std::int32_t count) noexcept;
} // namespace kestruneamp
