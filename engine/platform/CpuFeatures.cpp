#include "CpuFeatures.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace wendmark::platform
{
namespace
{
constexpr KernelPath everyPath[] { KernelPath::baseline, KernelPath::avx2, KernelPath::avx512 };

KernelPath chooseKernelPath() noexcept
{
    KernelPath path = KernelPath::baseline;
    for (const KernelPath candidate : everyPath)
        if (cpuSupports (candidate))
            path = candidate;
    if (const char* requested = std::getenv ("KESTRUNE_KERNELS"))
        for (const KernelPath candidate : everyPath)
            if (std::strcmp (requested, kernelPathName (candidate)) == 0 && cpuSupports (candidate))
                path = candidate;
    return path;
}

// Chosen when the library loads; a kernel called before that (by another library's start-up)
// reads the zero it starts from, the baseline, which every processor runs.
std::atomic<KernelPath> currentPath { chooseKernelPath() }; // any thread (atomic)
// The widest path whose own kernels were reached (-1 before any), written only when it widens, so
// that the kernels' threads never contend for its cache line.
std::atomic<int> widestReached { -1 }; // any thread (atomic)
} // namespace

bool cpuSupports (KernelPath path) noexcept
{
    if (path == KernelPath::baseline)
        return true;
#if defined(__x86_64__) && defined(__GNUC__) && KESTRUNE_KERNEL_VARIANTS
    // The compiler's check also asks the operating system whether it saves the AVX registers (and,
    // for the AVX-512 features, the mask and upper vector registers).
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();
    static const bool avx512 = avx2 && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl")
                               && __builtin_cpu_supports ("avx512bw") && __builtin_cpu_supports ("avx512dq");
    return path == KernelPath::avx512 ? avx512 : avx2;
#else
    return false;
#endif
}

KernelPath activeKernelPath() noexcept
{
    return currentPath.load (std::memory_order_relaxed);
}

void noteKernelsReached (KernelPath path) noexcept
{
    int widest = widestReached.load (std::memory_order_relaxed);
    while (widest < static_cast<int> (path)
           && ! widestReached.compare_exchange_weak (widest, static_cast<int> (path), std::memory_order_relaxed))
    {
    }
}

bool kernelsReachedWiderThan (KernelPath path) noexcept
{
    return widestReached.load (std::memory_order_relaxed) > static_cast<int> (path);
}

ScopedKernelPath::ScopedKernelPath (KernelPath path) noexcept : previous (currentPath.load (std::memory_order_relaxed))
{
    if (cpuSupports (path))
        currentPath.store (path, std::memory_order_relaxed);
}

ScopedKernelPath::~ScopedKernelPath()
{
    currentPath.store (previous, std::memory_order_relaxed);
}

std::vector<KernelPath> supportedKernelPaths()
{
    std::vector<KernelPath> paths;
    for (const KernelPath path : everyPath)
        if (cpuSupports (path))
            paths.push_back (path);
    return paths;
}

const char* kernelPathName (KernelPath path) noexcept
{
    switch (path)
    {
        case KernelPath::avx2: return "avx2";
        case KernelPath::avx512: return "avx512";
        case KernelPath::baseline: break;
    }
    return "baseline";
}
} // namespace wendmark::platform
