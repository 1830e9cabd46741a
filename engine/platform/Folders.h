#pragma once

#include <filesystem>
#include <string_view>

// Where this system keeps and finds its files on Linux. Every location the rest of the code
// speaks of ("Application Support", the shared factory folder's home, documents) is mapped here
// and nowhere else; callers append the folder tails (the maker's folder, the product name, ...)
// unchanged.
namespace wendmark::platform
{
// The maker's folder: the child of both "Application Support" folders that holds this system's
// files (settings, update settings, user impulse responses and devices, the shared factory data).
inline constexpr char makerFolder[] = "Vashtrel";

// The user's home folder: $HOME.
std::filesystem::path home();

// The user's "Application Support": $XDG_DATA_HOME, or ~/.local/share when unset or not absolute.
std::filesystem::path userApplicationSupport();

// The machine-wide "Application Support" holding the maker's shared folders: the first entry of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share) that has a child named makerFolder, else
// the first entry.
std::filesystem::path machineApplicationSupport (std::string_view makerFolder);

// The user's documents folder: XDG_DOCUMENTS_DIR from the user-dirs file in $XDG_CONFIG_HOME
// (default ~/.config/user-dirs.dirs), or ~/Documents.
std::filesystem::path documents();

// A per-user folder for the lock files of inter-process locks: $XDG_RUNTIME_DIR/wendmark-locks,
// or the cache folder ($XDG_CACHE_HOME, default ~/.cache) with the child "wendmark-locks".
std::filesystem::path userLockFolder();
} // namespace wendmark::platform
