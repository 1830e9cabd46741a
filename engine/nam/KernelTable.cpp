#include "nam/Kernels.h"

namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
{
extern const Table table { &packedMultiply, &tanhInPlace };
} // namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
