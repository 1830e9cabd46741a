#pragma once

#include <cstdlib>

namespace kestrune::bench
{
// Whether this is the test suite's smoke run of the benchmark (KESTRUNE_BENCH_SMOKE in the
// environment, set by kestrune_add_benchmark): each case runs once, only to show that it still
// runs, so a case whose single iteration takes seconds may work on less.
inline bool smokeRun()
{
    return std::getenv ("KESTRUNE_BENCH_SMOKE") != nullptr;
}
} // namespace kestrune::bench
