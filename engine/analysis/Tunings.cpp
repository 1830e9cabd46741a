#include "Tunings.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
const std::array<Tuning, numTunings> tunings { {
    { "guitar", "Guitar standard", 6, { 40, 45, 50, 55, 59, 64 } },
    { "guitar-drop-d", "Guitar drop D", 6, { 38, 45, 50, 55, 59, 64 } },
    { "guitar-half-down", "Guitar half step down", 6, { 39, 44, 49, 54, 58, 63 } },
    { "guitar-whole-down", "Guitar whole step down", 6, { 38, 43, 48, 53, 57, 62 } },
    { "bass-4", "Bass 4 strings", 4, { 28, 33, 38, 43, 0, 0 } },
    { "bass-5", "Bass 5 strings", 5, { 23, 28, 33, 38, 43, 0 } },
    { "bass-6", "Bass 6 strings", 6, { 23, 28, 33, 38, 43, 48 } },
    { "bass-drop-d", "Bass drop D", 4, { 26, 33, 38, 43, 0, 0 } },
    { "bass-half-down", "Bass half step down", 4, { 27, 32, 37, 42, 0, 0 } },
} };

const std::array<TuningLabels, numTunings> tuningLabels { {
    { "guitar", "Standard", "STANDARD" },
    { "guitar-drop-d", "Drop D", "DROP D" },
    { "guitar-half-down", "Half step down", "HALF DOWN" },
    { "guitar-whole-down", "Whole step down", "WHOLE DOWN" },
    { "bass-4", "4 strings", "4 STR" },
    { "bass-5", "5 strings", "5 STR" },
    { "bass-6", "6 strings", "6 STR" },
    { "bass-drop-d", "Drop D", "DROP D" },
    { "bass-half-down", "Half step down", "HALF DOWN" },
} };

TuningRows tuningRowsForChainKind (std::int32_t chainKind) noexcept
{
    return chainKind == 1 ? TuningRows { 4, 5 } : TuningRows { 0, 4 };
}

double stringTargetHz (std::int32_t midiNote, double referenceHz) noexcept
{
    const double reference = referenceHz > 0.0 ? referenceHz : 440.0;
    return reference * std::pow (2.0, (midiNote - 69) / 12.0);
}

std::int32_t clampedStringCount (std::int32_t count) noexcept
{
    return std::clamp (count, 1, 6);
}
} // namespace kestruneamp
