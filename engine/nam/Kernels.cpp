#include "nam/Kernels.h"

namespace nam::kernels
{
KESTRUNE_KERNEL_TABLES_AVX512 (Table);
} // namespace nam::kernels
