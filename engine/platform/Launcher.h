#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Opening web pages in the user's browser and showing files in the file manager, through the
// desktop's own opener (xdg-open). The opener is started directly with an argument vector, never
// through a shell, so no character of a page address or a file name is ever interpreted; the
// framework's launchers build a shell line from unescaped text and are not used. Message thread.
namespace wendmark::platform
{
// Opens an http or https address (scheme in any case) in the default browser. Every other scheme
// ("file:", "javascript:", "ftp:", ...) and any address holding control characters is refused. True when the opener was started.
bool openExternal (std::string_view url);

// Shows a file or folder in the file manager: a folder is opened, a file's folder is opened. Only
// absolute paths of existing entries are accepted, so the argument never starts with "-" and the
// opener cannot take it for an option. True when the opener was started.
bool revealPath (const std::filesystem::path& path);

// Starts a program found on PATH with the given argument vector (argv[0] first) and reaps it in
// the background. True when it was started.
using ProgramStarter = std::function<bool (const std::vector<std::string>& arguments)>;

// Test seam: replaces the starter that openExternal and revealPath use (an empty function
// restores posix_spawnp). Set it before the calls it should see; not for concurrent use.
void setProgramStarterForTesting (ProgramStarter starter);
} // namespace wendmark::platform
