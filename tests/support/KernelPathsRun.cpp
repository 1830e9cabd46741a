#include "KernelPathsRun.h"

#include "platform/CpuFeatures.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace kestrune::testing
{
KernelPathsRun::KernelPathsRun (int argc, char** argv) : arguments (argv, argv + argc) {}

int KernelPathsRun::after (int result) const
{
    namespace platform = wendmark::platform;
    if (result != 0 || std::getenv ("KESTRUNE_AGAIN_ON_NARROWER_KERNELS") == nullptr || onNamedKernelPath())
        return result;

    for (const platform::KernelPath path : platform::supportedKernelPaths())
        if (platform::kernelsReachedWiderThan (path))
            if (const int again = runOn (platform::kernelPathName (path)); again != 0)
                return again;
    return result;
}

bool onNamedKernelPath() { return std::getenv ("KESTRUNE_KERNELS") != nullptr; }

int KernelPathsRun::runOn (const char* path) const
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    std::string chosen = std::string ("KESTRUNE_KERNELS=") + path;
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.push_back (*variable);
    environment.push_back (chosen.data());
    environment.push_back (nullptr);

    std::printf ("\nWider kernels were reached: once more on the %s kernels (%s)\n", path, chosen.c_str());
    std::fflush (stdout);
    std::fflush (stderr);
    pid_t child = 0;
    if (const int error = ::posix_spawn (&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environment.data()); error != 0)
    {
        std::fprintf (stderr, "could not run the program again: %s\n", std::strerror (error));
        return 1;
    }
    int status = 0;
    while (::waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return 1;
    return WIFEXITED (status) ? WEXITSTATUS (status) : 1;
}
} // namespace kestrune::testing
