#pragma once

#include <string>
#include <vector>

namespace kestrune::testing
{
// The audio kernels once more on the baseline, as a processor without AVX2 runs them: when
// KESTRUNE_AGAIN_ON_BASELINE is set (kestrune_add_test sets it for the audio tests), a run whose
// cases reached a dispatched kernel (engine/platform/CpuFeatures) and passed starts the program
// again with the same arguments and KESTRUNE_KERNELS=baseline, and the program's result is the
// second run's. Nothing runs again when no kernel was reached, a case failed, or the path was
// already chosen (KESTRUNE_KERNELS set, or a processor without AVX2). The test mains call it last.
class BaselineKernelsRun
{
public:
    // Keeps the arguments before the test framework takes its own out of them.
    BaselineKernelsRun (int argc, char** argv);

    // The result of the whole program, given that of the run that just ended.
    int after (int result) const;

private:
    std::vector<std::string> arguments;
};
} // namespace kestrune::testing
