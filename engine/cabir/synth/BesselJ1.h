#pragma once

namespace cabir::synth
{
// J1, the Bessel function of the first kind of order one, accurate to a few units in the last
// place of its largest values: a power series near 0, Taylor expansions of Bessel's equation
// around a table of the standard library's values up to 64, and Hankel's asymptotic expansion
// beyond. Cheap enough for the room images' per-bin directivities. Thread-safe.
double besselJ1 (double x);
} // namespace cabir::synth
