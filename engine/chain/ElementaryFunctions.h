#pragma once

namespace kestruneamp
{
// The chain's elementary functions. They are evaluated in strict double precision (every product
// and sum rounded before the next operation), so an LFO or a delay-time curve computes the same
// values on every machine, whatever the platform's mathematics library does.

// Sine; not a number for |x| >= 2^24 and for infinite or not-a-number arguments.
double fastSin (double x) noexcept;

// Tangent; not a number for |x| >= 2^24 and for infinite or not-a-number arguments.
double fastTan (double x) noexcept;

// 2 to the power x; +infinity from 1024 up, 0 from -1075 down, subnormal results in between.
double fastExp2 (double x) noexcept;

// Base-2 logarithm; -infinity at 0, not a number below 0.
double fastLog2 (double x) noexcept;
} // namespace kestruneamp
