#include "nam/Kernels.h"

namespace nam::kernels
{
KESTRUNE_KERNEL_TABLES (Table);
} // namespace nam::kernels
