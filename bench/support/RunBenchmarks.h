#pragma once

// The main of a benchmark program that sets up something of its own around the run (a home
// folder, the framework): what benchmark_main would do, called inside that set-up.

#include <benchmark/benchmark.h>

namespace kestrune::bench
{
inline int runBenchmarks (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace kestrune::bench
