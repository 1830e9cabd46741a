#pragma once

// A home of the benchmark's own for the whole run: HOME and the XDG data and config folders point
// into a fresh temporary folder, removed at the end, so a benchmark never reads or writes the
// user's files.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kestrune::bench
{
struct BenchHome
{
    explicit BenchHome (const std::string& name)
        : root (std::filesystem::temp_directory_path() / (name + "-" + std::to_string (::getpid())))
    {
        std::filesystem::create_directories (root);
        ::setenv ("HOME", root.c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    // A destructor must not throw: a file still being written at exit leaves the folder behind
    // rather than ending the run.
    ~BenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }

    BenchHome (const BenchHome&) = delete;
    BenchHome& operator= (const BenchHome&) = delete;

    const std::filesystem::path root;
};
} // namespace kestrune::bench
