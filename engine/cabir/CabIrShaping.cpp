#include "cabir/CabIrShaping.h"

#include "chain/FloatTolerance.h"

namespace kestruneamp
{
bool CabIrShaping::sameAs (const CabIrShaping& other) const noexcept
{
    return trimOn == other.trimOn && nearlyEqual (trim, other.trim) && highPassOn == other.highPassOn
           && nearlyEqual (highPassHz, other.highPassHz) && highPassSlope == other.highPassSlope
           && lowPassOn == other.lowPassOn && nearlyEqual (lowPassHz, other.lowPassHz)
           && lowPassSlope == other.lowPassSlope && invert == other.invert;
}
} // namespace kestruneamp
