#include "ResamplerKernels.h"

namespace kestruneamp::kernels
{
KESTRUNE_KERNEL_TABLES (Table);
} // namespace kestruneamp::kernels
