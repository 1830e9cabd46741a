#include "nam/Kernels.h"

namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
{
extern const Table table { &packedMultiply, &tanhInPlace, &tanhInPlaceAdding, &addInPlace };
} // namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
