#include "platform/CpuFeatures.h"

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

    // The test may run with the baseline forced.
    const char* requested = std::getenv ("KESTRUNE_KERNELS");
    const KernelPath expected = requested != nullptr && std::string (requested) == "baseline" ? KernelPath::baseline : paths.back();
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
