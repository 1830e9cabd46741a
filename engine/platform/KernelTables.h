#pragma once

#include "platform/CpuFeatures.h"

namespace wendmark::platform
{
// A library's kernel entry points on each path: a table per path, each written by the library's
// kernel sources compiled inside the path's namespace, and the choice between them. A path the
// build or the processor lacks gets the baseline's table.
template <typename Table>
class KernelTables
{
public:
    // avx2 is null when the build has no AVX2 kernels.
    constexpr KernelTables (const Table& baselineTable, const Table* avx2Table) noexcept : baseline (baselineTable), avx2 (avx2Table) {}

    const Table& forPath (KernelPath path) const noexcept
    {
        return path == KernelPath::avx2 && avx2 != nullptr && cpuSupports (path) ? *avx2 : baseline;
    }

    // The table of this process's path (activeKernelPath, always one the processor supports). any
    // thread
    const Table& active() const noexcept
    {
        return activeKernelPath() == KernelPath::avx2 && avx2 != nullptr ? *avx2 : baseline;
    }

private:
    const Table& baseline;
    const Table* avx2;
};
} // namespace wendmark::platform

// Defines a library's `tables` (declared extern in its kernel header) in the namespace of its Table
// type, over the tables its kernel sources define as <namespace>::baseline::table and
// <namespace>::avx2::table (the latter only when the build has AVX2 kernels).
#if KESTRUNE_KERNEL_VARIANTS
#define KESTRUNE_KERNEL_TABLES(Table) \
    namespace baseline                \
    {                                 \
    extern const Table table;         \
    }                                 \
    namespace avx2                    \
    {                                 \
    extern const Table table;         \
    }                                 \
    const wendmark::platform::KernelTables<Table> tables { baseline::table, &avx2::table }
#else
#define KESTRUNE_KERNEL_TABLES(Table) \
    namespace baseline                \
    {                                 \
    extern const Table table;         \
    }                                 \
    const wendmark::platform::KernelTables<Table> tables { baseline::table, nullptr }
#endif
