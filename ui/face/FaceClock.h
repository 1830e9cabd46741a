#pragma once

#include "platform/HighResolutionClock.h"

namespace kestruneamp::face
{
// The face widgets' time in milliseconds (the knob ring's afterglow, the lamps' hold and fade, the
// legends' flash): the platform's monotonic clock, which tests replace through its scoped source.
inline double faceMilliseconds() noexcept
{
    using Clock = wendmark::platform::HighResolutionClock;
    return static_cast<double> (Clock::ticks()) * 1000.0 / static_cast<double> (Clock::ticksPerSecond());
}
} // namespace kestruneamp::face
