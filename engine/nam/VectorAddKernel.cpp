#include "nam/FloatVector.h"

// The element-wise sum of Kernels.h, compiled for each kernel path.
namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
{
void addInPlace (float* target, const float* source, long size)
{
    using simd::lanes;
    long i = 0;
    for (; i + lanes <= size; i += lanes)
        simd::store (target + i, simd::load (target + i) + simd::load (source + i));
    for (; i < size; ++i)
        target[i] += source[i];
}
} // namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
