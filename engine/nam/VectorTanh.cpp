#include "nam/VectorTanh.h"

#include "nam/Kernels.h"

namespace nam::activations
{
void tanh_in_place (float* data, long size) { kernels::tables.active().tanhInPlace (data, size); }

void tanh_in_place_adding (float* data, float* sum, long size) { kernels::tables.active().tanhInPlaceAdding (data, sum, size); }
} // namespace nam::activations
