#pragma once

#include "platform/HighResolutionClock.h"

namespace kestruneamp::tallowby
{
// Seconds of the platform's monotonic clock: every time of the windscreen and its software view.
inline double monotonicSeconds() noexcept
{
    using wendmark::platform::HighResolutionClock;
    return static_cast<double> (HighResolutionClock::ticks()) / static_cast<double> (HighResolutionClock::ticksPerSecond());
}
} // namespace kestruneamp::tallowby
