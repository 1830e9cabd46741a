#include "BaselineKernels.h"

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
BaselineKernelsRun::BaselineKernelsRun (int argc, char** argv) : arguments (argv, argv + argc) {}

int BaselineKernelsRun::after (int result) const
{
    namespace platform = wendmark::platform;
    if (result != 0 || std::getenv ("KESTRUNE_AGAIN_ON_BASELINE") == nullptr || ! platform::kernelPathAsked()
        || std::getenv ("KESTRUNE_KERNELS") != nullptr
        || ! platform::cpuSupports (platform::KernelPath::avx2))
        return result;

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    std::string chosen = "KESTRUNE_KERNELS=baseline";
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.push_back (*variable);
    environment.push_back (chosen.data());
    environment.push_back (nullptr);

    std::printf ("\nThe kernels were reached: once more on the baseline kernels (KESTRUNE_KERNELS=baseline)\n");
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
