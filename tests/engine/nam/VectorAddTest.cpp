#include "nam/Kernels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST (VectorAdd, addsEveryElementAndNothingPastTheEndOnEveryKernelPath)
{
    // Whole registers of either path, a remainder, and none at all.
    for (const auto path : wendmark::platform::supportedKernelPaths())
        for (const long size : { 0L, 1L, 3L, 4L, 7L, 8L, 9L, 16L, 37L, 512L })
        {
            SCOPED_TRACE (std::string (wendmark::platform::kernelPathName (path)) + ", " + std::to_string (size));
            std::vector<float> target (static_cast<size_t> (size) + 1), source (static_cast<size_t> (size) + 1);
            for (size_t i = 0; i < target.size(); ++i)
            {
                target[i] = 0.25f * static_cast<float> (i) - 3.0f;
                source[i] = 1.0f / static_cast<float> (i + 1);
            }
            const std::vector<float> before (target);
            nam::kernels::tables.forPath (path).addInPlace (target.data(), source.data(), size);
            for (long i = 0; i < size; ++i)
                EXPECT_EQ (target[static_cast<size_t> (i)], before[static_cast<size_t> (i)] + source[static_cast<size_t> (i)]) << i;
            EXPECT_EQ (target.back(), before.back());
        }
}
