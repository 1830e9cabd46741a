#pragma once

#include <vector>

namespace wendmark::platform
{
// The instruction sets the hot audio kernels are built for. Everything is compiled for the x86-64
// baseline, so the plug-ins load on any x86-64 processor; the network's products and activations,
// the FFT under the convolver and the audio-thread resamplers are compiled once more for AVX2 with
// FMA, the network's kernels a third time for AVX-512 (foundation, vector length, byte and word,
// doubleword and quadword), and each process takes the widest path its processor supports. A
// library without AVX-512 kernels runs its AVX2 kernels on that path.
enum class KernelPath
{
    baseline,
    avx2,
    avx512
};

// Whether the build has the path's kernels (cmake/KernelVariants.cmake) and this processor, with an
// operating system that saves its wide registers, can run them. any thread
bool cpuSupports (KernelPath path) noexcept;

// The path the kernels of this process take: the widest the processor supports, unless the
// environment variable KESTRUNE_KERNELS names another ("baseline", "avx2" or "avx512"; a path the
// processor lacks, or any other text, is ignored). The variable is read once, when the program or plug-in
// loads; the path is always one the processor supports. any thread; wait-free
KernelPath activeKernelPath() noexcept;

// The kernels this process has reached: every kernel table notes the path whose own kernels it
// hands out (KernelTables.h), and kernelsReachedWiderThan says whether any of them belonged to a path
// wider than the one given. The test programs run a case once more on each narrower path the
// processor has only when its kernels of a wider one were reached. any thread; wait-free
void noteKernelsReached (KernelPath path) noexcept;
bool kernelsReachedWiderThan (KernelPath path) noexcept;

// Puts another path in place while it lives (tests and benchmarks run each path in one process);
// a path the processor lacks leaves the active one. Install it before the threads that run the
// kernels start, and before preparing what the kernels serve (an FFT keeps the path of its init).
class ScopedKernelPath
{
public:
    explicit ScopedKernelPath (KernelPath path) noexcept;
    ~ScopedKernelPath();
    ScopedKernelPath (const ScopedKernelPath&) = delete;
    ScopedKernelPath& operator= (const ScopedKernelPath&) = delete;

private:
    KernelPath previous;
};

// Every path this processor supports, baseline first: tests and benchmarks run each.
std::vector<KernelPath> supportedKernelPaths();

// "baseline", "avx2" or "avx512".
const char* kernelPathName (KernelPath path) noexcept;
} // namespace wendmark::platform
