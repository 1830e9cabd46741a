#include "TempHome.h"

#include <cstdlib>
#include <stdexcept>

namespace kestrune::testing
{
namespace
{
const char* const variables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                  "XDG_DATA_DIRS", "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR", "TMPDIR" };
}

ScopedTempHome::ScopedTempHome()
{
    auto pattern = (std::filesystem::temp_directory_path() / "kestrune-home-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary home");

    rootFolder = pattern;
    std::filesystem::create_directories (dataHome());
    std::filesystem::create_directories (configHome());
    std::filesystem::create_directories (rootFolder / "home/.cache");
    std::filesystem::create_directories (rootFolder / "runtime");
    std::filesystem::create_directories (machineData());
    std::filesystem::create_directories (rootFolder / "tmp");
    std::filesystem::permissions (rootFolder / "runtime", std::filesystem::perms::owner_all);

    for (const char* name : variables)
    {
        const char* value = std::getenv (name);
        saved.push_back ({ name, { value != nullptr, value != nullptr ? value : "" } });
    }

    setenv ("HOME", home().c_str(), 1);
    setenv ("XDG_CONFIG_HOME", configHome().c_str(), 1);
    setenv ("XDG_DATA_HOME", dataHome().c_str(), 1);
    setenv ("XDG_CACHE_HOME", (rootFolder / "home/.cache").c_str(), 1);
    setenv ("XDG_DATA_DIRS", (machineData().string() + ":" + (rootFolder / "machine/usr-share").string()).c_str(), 1);
    setenv ("XDG_RUNTIME_DIR", (rootFolder / "runtime").c_str(), 1);
    unsetenv ("XDG_DOCUMENTS_DIR");
    // A temporary folder of the run's own: test programs running side by side never pick the same
    // "nonexistent" name there, nor remove each other's files.
    setenv ("TMPDIR", (rootFolder / "tmp").c_str(), 1);
}

ScopedTempHome::~ScopedTempHome()
{
    for (const auto& [name, value] : saved)
    {
        if (value.first)
            setenv (name.c_str(), value.second.c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    std::error_code ignored;
    std::filesystem::remove_all (rootFolder, ignored);
}
} // namespace kestrune::testing
