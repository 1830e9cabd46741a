#include "Folders.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace wendmark::platform
{
namespace
{
// An XDG variable counts only when it holds an absolute path (the XDG rule for relative ones).
std::filesystem::path absoluteFromEnvironment (const char* name)
{
    if (const char* value = std::getenv (name); value != nullptr && value[0] == '/')
        return value;

    return {};
}

std::filesystem::path xdgOrHome (const char* name, const char* homeTail)
{
    auto folder = absoluteFromEnvironment (name);
    return folder.empty() ? home() / homeTail : folder;
}

// Reads one XDG_..._DIR line of a user-dirs file: XDG_DOCUMENTS_DIR="$HOME/Documents".
std::filesystem::path readUserDir (const std::filesystem::path& file, std::string_view key)
{
    std::ifstream in (file);
    std::string line;

    while (std::getline (in, line))
    {
        if (line.rfind (key, 0) != 0 || line.size() <= key.size() || line[key.size()] != '=')
            continue;

        auto value = line.substr (key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr (1, value.size() - 2);

        if (value.rfind ("$HOME", 0) == 0)
        {
            auto rest = value.substr (5);
            while (! rest.empty() && rest.front() == '/')
                rest.erase (0, 1);
            return rest.empty() ? home() : home() / rest;
        }

        if (! value.empty() && value.front() == '/')
            return value;
    }

    return {};
}
} // namespace

std::filesystem::path home()
{
    if (const char* value = std::getenv ("HOME"); value != nullptr && value[0] != 0)
        return value;

    return "/";
}

std::filesystem::path userApplicationSupport()
{
    return xdgOrHome ("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path machineApplicationSupport (std::string_view makerFolder)
{
    std::string list = "/usr/local/share:/usr/share";

    if (const char* value = std::getenv ("XDG_DATA_DIRS"); value != nullptr && value[0] != 0)
        list = value;

    std::filesystem::path first;
    std::size_t start = 0;

    while (start <= list.size())
    {
        auto end = list.find (':', start);
        if (end == std::string::npos)
            end = list.size();

        std::filesystem::path entry (list.substr (start, end - start));
        start = end + 1;

        if (! entry.is_absolute())
            continue;

        if (first.empty())
            first = entry;

        std::error_code error;
        if (std::filesystem::is_directory (entry / makerFolder, error))
            return entry;
    }

    return first.empty() ? std::filesystem::path ("/usr/local/share") : first;
}

std::filesystem::path documents()
{
    auto userDirs = xdgOrHome ("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs";
    auto folder = readUserDir (userDirs, "XDG_DOCUMENTS_DIR");
    return folder.empty() ? home() / "Documents" : folder;
}

std::filesystem::path userLockFolder()
{
    if (auto runtime = absoluteFromEnvironment ("XDG_RUNTIME_DIR"); ! runtime.empty())
    {
        std::error_code error;
        if (std::filesystem::is_directory (runtime, error))
            return runtime / "wendmark-locks";
    }

    return xdgOrHome ("XDG_CACHE_HOME", ".cache") / "wendmark-locks";
}
} // namespace wendmark::platform
