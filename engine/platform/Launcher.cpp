#include "Launcher.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace wendmark::platform
{
namespace
{
bool spawnProgram (const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;

    std::vector<char*> argv;
    argv.reserve (arguments.size() + 1);
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    pid_t child = 0;
    if (posix_spawnp (&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    // The opener hands the page or folder to the desktop and ends; reap it so no zombie stays.
    std::thread ([child] {
        int status = 0;
        while (waitpid (child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}

ProgramStarter& starter()
{
    static ProgramStarter current;
    return current;
}

bool start (const std::string& argument)
{
    const std::vector<std::string> arguments { "xdg-open", argument };
    return starter() ? starter() (arguments) : spawnProgram (arguments);
}

bool startsWithIgnoringCase (std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;

    for (size_t i = 0; i < prefix.size(); ++i)
    {
        auto c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}
} // namespace

bool openExternal (std::string_view url)
{
    if (! startsWithIgnoringCase (url, "http://") && ! startsWithIgnoringCase (url, "https://"))
        return false;

    for (const char c : url)
        if (static_cast<unsigned char> (c) < 0x20 || c == 0x7f)
            return false;

    return start (std::string (url));
}

bool revealPath (const std::filesystem::path& path)
{
    if (! path.is_absolute())
        return false;

    std::error_code error;
    const auto status = std::filesystem::status (path, error);
    if (error || ! std::filesystem::exists (status))
        return false;

    auto shown = path.lexically_normal();
    if (! std::filesystem::is_directory (status))
        shown = shown.parent_path();

    return start (shown.string());
}

void setProgramStarterForTesting (ProgramStarter replacement)
{
    starter() = std::move (replacement);
}
} // namespace wendmark::platform
