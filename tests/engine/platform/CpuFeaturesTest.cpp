#include "platform/CpuFeatures.h"
#include "platform/KernelTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using wendmark::platform::KernelPath;

TEST (CpuFeatures, offersTheBaselineFirstAndRunsTheWidestPathUnlessTheEnvironmentNamesAnother)
{
    const auto paths = wendmark::platform::supportedKernelPaths();
    ASSERT_FALSE (paths.empty());
    EXPECT_EQ (paths.front(), KernelPath::baseline);
    for (const KernelPath path : paths)
        EXPECT_TRUE (wendmark::platform::cpuSupports (path)) << wendmark::platform::kernelPathName (path);

    // The test may run with another path forced; a path the environment names is taken when the
    // processor has it.
    const char* requested = std::getenv ("KESTRUNE_KERNELS");
    KernelPath expected = paths.back();
    for (const KernelPath path : paths)
        if (requested != nullptr && std::string (requested) == wendmark::platform::kernelPathName (path))
            expected = path;
    EXPECT_EQ (wendmark::platform::activeKernelPath(), expected);
    EXPECT_STREQ (wendmark::platform::kernelPathName (wendmark::platform::activeKernelPath()),
                  wendmark::platform::kernelPathName (expected));

    // Tests and benchmarks put each path in place for a while.
    {
        wendmark::platform::ScopedKernelPath baseline (KernelPath::baseline);
        EXPECT_EQ (wendmark::platform::activeKernelPath(), KernelPath::baseline);
        {
            wendmark::platform::ScopedKernelPath widest (paths.back());
            EXPECT_EQ (wendmark::platform::activeKernelPath(), paths.back());
        }
        EXPECT_EQ (wendmark::platform::activeKernelPath(), KernelPath::baseline);
    }
    EXPECT_EQ (wendmark::platform::activeKernelPath(), expected);
}

TEST (KernelTables, giveEachPathItsOwnTableOrTheNextNarrowerOneTheLibraryHas)
{
    using wendmark::platform::cpuSupports;
    const int baseline = 0, avx2 = 1, avx512 = 2;
    const wendmark::platform::KernelTables<int> allThree { baseline, &avx2, &avx512 };
    const wendmark::platform::KernelTables<int> withoutAvx512 { baseline, &avx2 };
    const wendmark::platform::KernelTables<int> baselineOnly { baseline, nullptr };

    EXPECT_EQ (&allThree.forPath (KernelPath::baseline), &baseline);
    EXPECT_EQ (&allThree.forPath (KernelPath::avx2), cpuSupports (KernelPath::avx2) ? &avx2 : &baseline);
    EXPECT_EQ (&allThree.forPath (KernelPath::avx512), cpuSupports (KernelPath::avx512) ? &avx512 : &baseline);
    // A library without AVX-512 kernels runs its AVX2 kernels on that path, never the baseline.
    EXPECT_EQ (&withoutAvx512.forPath (KernelPath::avx512), cpuSupports (KernelPath::avx512) ? &avx2 : &baseline);
    EXPECT_EQ (&baselineOnly.forPath (KernelPath::avx512), &baseline);

    for (const KernelPath path : wendmark::platform::supportedKernelPaths())
    {
        const wendmark::platform::ScopedKernelPath scoped (path);
        EXPECT_EQ (&allThree.active(), &allThree.forPath (path)) << wendmark::platform::kernelPathName (path);
        EXPECT_EQ (&withoutAvx512.active(), &withoutAvx512.forPath (path)) << wendmark::platform::kernelPathName (path);
    }
    // Every table handed out is noted by its own path, so the test programs know which narrower
    // paths the cases' kernels have.
    EXPECT_EQ (wendmark::platform::kernelsReachedWiderThan (KernelPath::baseline), cpuSupports (KernelPath::avx2));
    EXPECT_EQ (wendmark::platform::kernelsReachedWiderThan (KernelPath::avx2), cpuSupports (KernelPath::avx512));
    EXPECT_FALSE (wendmark::platform::kernelsReachedWiderThan (KernelPath::avx512));
}
