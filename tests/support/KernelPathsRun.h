#pragma once

#include <string>
#include <vector>

namespace kestrune::testing
{
// The audio kernels once more on each narrower path, as processors without AVX-512 or without AVX2
// run them: when KESTRUNE_AGAIN_ON_NARROWER_KERNELS is set (kestrune_add_test sets it for the audio
// tests) and the run's cases passed, the program starts again with the same arguments and
// KESTRUNE_KERNELS naming each path the processor has below the widest whose own kernels the cases
// reached (engine/platform/CpuFeatures), and the program's result is the first failing run's, or
// success. Nothing runs again when no kernel was reached, a case failed, or the path was already
// chosen (KESTRUNE_KERNELS set). The test mains call it last.
class KernelPathsRun
{
public:
    // Keeps the arguments before the test framework takes its own out of them.
    KernelPathsRun (int argc, char** argv);

    // The result of the whole program, given that of the run that just ended.
    int after (int result) const;

private:
    int runOn (const char* path) const;

    std::vector<std::string> arguments;
};

// True in a run on a path that KESTRUNE_KERNELS names, as the runs again on each narrower path
// are: a case that goes through every path by name itself shows nothing new there.
bool onNamedKernelPath();
} // namespace kestrune::testing
