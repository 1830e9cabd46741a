#include "CpuFeatures.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace wendmark::platform
{
namespace
{
KernelPath chooseKernelPath() noexcept
{
    KernelPath path = cpuSupports (KernelPath::avx2) ? KernelPath::avx2 : KernelPath::baseline;
    if (const char* requested = std::getenv ("KESTRUNE_KERNELS"))
        for (const KernelPath candidate : { KernelPath::baseline, KernelPath::avx2 })
            if (std::strcmp (requested, kernelPathName (candidate)) == 0 && cpuSupports (candidate))
                path = candidate;
    return path;
}

// Chosen when the library loads; a kernel called before that (by another library's start-up)
// reads the zero it starts from, the baseline, which every processor runs.
std::atomic<KernelPath> currentPath { chooseKernelPath() }; // any thread (atomic)
// Set once and then only read, so that the kernels' threads never contend for its cache line.
std::atomic<bool> pathAsked { false }; // any thread (atomic)
} // namespace

bool cpuSupports (KernelPath path) noexcept
{
    if (path == KernelPath::baseline)
        return true;
#if defined(__x86_64__) && defined(__GNUC__) && KESTRUNE_KERNEL_VARIANTS
    // The compiler's check also asks the operating system whether it saves the AVX registers.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();
    return avx2;
#else
    return false;
#endif
}

KernelPath activeKernelPath() noexcept
{
    if (! pathAsked.load (std::memory_order_relaxed))
        pathAsked.store (true, std::memory_order_relaxed);
    return currentPath.load (std::memory_order_relaxed);
}

bool kernelPathAsked() noexcept
{
    return pathAsked.load (std::memory_order_relaxed);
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
    for (const KernelPath path : { KernelPath::baseline, KernelPath::avx2 })
        if (cpuSupports (path))
            paths.push_back (path);
    return paths;
}

const char* kernelPathName (KernelPath path) noexcept
{
    return path == KernelPath::avx2 ? "avx2" : "baseline";
}
} // namespace wendmark::platform
