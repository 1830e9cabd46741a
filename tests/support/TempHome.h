#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::testing
{
// A fresh temporary home for the life of the object: HOME, the XDG folders (config, data, cache,
// runtime, and the machine-wide data list) and TMPDIR point into a new temporary folder, which is
// removed afterwards and the previous environment restored. Every test executable runs inside
// one (see TestMain.cpp), so no test can touch the real user folders. Create it on the main
// thread before starting threads that read the environment.
class ScopedTempHome
{
public:
    ScopedTempHome();
    ~ScopedTempHome();

    ScopedTempHome (const ScopedTempHome&) = delete;
    ScopedTempHome& operator= (const ScopedTempHome&) = delete;

    const std::filesystem::path& root() const noexcept { return rootFolder; }
    std::filesystem::path home() const { return rootFolder / "home"; }
    std::filesystem::path dataHome() const { return rootFolder / "home/.local/share"; }
    std::filesystem::path configHome() const { return rootFolder / "home/.config"; }
    // The first entry of XDG_DATA_DIRS: the machine-wide data folder.
    std::filesystem::path machineData() const { return rootFolder / "machine/share"; }

private:
    std::filesystem::path rootFolder;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};
} // namespace kestrune::testing
