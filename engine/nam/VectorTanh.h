#pragma once

namespace nam::activations
{
// tanh of size floats in place, vectorised. Every finite float lands within 2 ulp (in practice
// within 1) of tanh computed in double precision and rounded: the work runs in double precision,
// so only the final rounding to float counts. Keeps the sign of zero and passes NaN through.
void tanh_in_place (float* data, long size);
} // namespace nam::activations
