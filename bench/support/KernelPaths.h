#pragma once

// The kernel paths this processor supports as a benchmark argument: a case registered over
// kernelPathArguments() runs once per path, each beside the same reference in the same run, and
// names its path in its label.

#include "platform/CpuFeatures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace kestrune::bench
{
inline std::vector<std::int64_t> kernelPathArguments()
{
    std::vector<std::int64_t> arguments;
    for (const auto path : wendmark::platform::supportedKernelPaths())
        arguments.push_back (static_cast<std::int64_t> (path));
    return arguments;
}

// Puts the path of the case's argument at index in place for the case's life; construct it before
// preparing what the kernels serve.
class CaseKernelPath
{
public:
    CaseKernelPath (benchmark::State& state, int index)
        : path (static_cast<wendmark::platform::KernelPath> (state.range (index))), scoped (path)
    {
        state.SetLabel (wendmark::platform::kernelPathName (path));
    }

    const wendmark::platform::KernelPath path;

private:
    wendmark::platform::ScopedKernelPath scoped;
};
} // namespace kestrune::bench
