#pragma once

namespace nam::activations
{
// tanh of size floats in place, vectorised. Every finite float lands within 2 ulp (1.37 at worst,
// measured over every float) of tanh computed in double precision and rounded. Keeps the sign of
// zero and passes NaN through.
void tanh_in_place (float* data, long size);
// The same, and sum[i] += the result for i < size (the two runs apart).
void tanh_in_place_adding (float* data, float* sum, long size);
} // namespace nam::activations
