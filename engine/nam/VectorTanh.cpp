#include "nam/VectorTanh.h"

#include "nam/Kernels.h"

namespace nam::activations
{
void tanh_in_place (float* data, long size) { kernels::tables.active().tanhInPlace (data, size); }
} // namespace nam::activations
