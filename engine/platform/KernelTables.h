#pragma once

#include "platform/CpuFeatures.h"

namespace wendmark::platform
{
// A library's kernel entry points on each path: a table per path, each written by the library's
// kernel sources compiled inside the path's namespace, and the choice between them. A path the
// build or the processor lacks gets the next narrower table the library has: the AVX-512 path of
// a library without AVX-512 kernels runs its AVX2 kernels, and every path falls back to the
// baseline.
template <typename Table>
class KernelTables
{
public:
    // avx2 and avx512 are null when the build has no such kernels for the library.
    constexpr KernelTables (const Table& baselineTable, const Table* avx2Table, const Table* avx512Table = nullptr) noexcept
        : baseline (baselineTable), avx2 (avx2Table), avx512 (avx512Table)
    {
    }

    // Both note the path of the table they hand out (noteKernelsReached).
    const Table& forPath (KernelPath path) const noexcept { return reach (cpuSupports (path) ? path : KernelPath::baseline); }

    // The table of this process's path (activeKernelPath, always one the processor supports). any
    // thread
    const Table& active() const noexcept { return reach (activeKernelPath()); }

private:
    const Table& reach (KernelPath path) const noexcept
    {
        if (path == KernelPath::avx512 && avx512 != nullptr)
            return reached (KernelPath::avx512, *avx512);
        if (path != KernelPath::baseline && avx2 != nullptr)
            return reached (KernelPath::avx2, *avx2);
        return reached (KernelPath::baseline, baseline);
    }

    static const Table& reached (KernelPath own, const Table& table) noexcept
    {
        noteKernelsReached (own);
        return table;
    }

    const Table& baseline;
    const Table* avx2;
    const Table* avx512;
};
} // namespace wendmark::platform

// Defines a library's `tables` (declared extern in its kernel header) in the namespace of its Table
// type, over the tables its kernel sources define as <namespace>::baseline::table and
// <namespace>::avx2::table (the latter only when the build has AVX2 kernels).
// KESTRUNE_KERNEL_TABLES_AVX512 also takes <namespace>::avx512::table, for a library whose kernels
// the build compiles for AVX-512 as well (cmake/KernelVariants.cmake, AVX512).
#define KESTRUNE_KERNEL_TABLE_OF(path, Table) \
    namespace path                            \
    {                                         \
    extern const Table table;                 \
    }
#if KESTRUNE_KERNEL_VARIANTS
#define KESTRUNE_KERNEL_TABLES(Table)          \
    KESTRUNE_KERNEL_TABLE_OF (baseline, Table) \
    KESTRUNE_KERNEL_TABLE_OF (avx2, Table)     \
    const wendmark::platform::KernelTables<Table> tables { baseline::table, &avx2::table }
#define KESTRUNE_KERNEL_TABLES_AVX512(Table)   \
    KESTRUNE_KERNEL_TABLE_OF (baseline, Table) \
    KESTRUNE_KERNEL_TABLE_OF (avx2, Table)     \
    KESTRUNE_KERNEL_TABLE_OF (avx512, Table)   \
    const wendmark::platform::KernelTables<Table> tables { baseline::table, &avx2::table, &avx512::table }
#else
#define KESTRUNE_KERNEL_TABLES(Table)          \
    KESTRUNE_KERNEL_TABLE_OF (baseline, Table) \
    const wendmark::platform::KernelTables<Table> tables { baseline::table, nullptr }
#define KESTRUNE_KERNEL_TABLES_AVX512(Table) KESTRUNE_KERNEL_TABLES (Table)
#endif
