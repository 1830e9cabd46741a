#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace wendmark::platform
{
// The last modification time of a file or folder in milliseconds since 1970 (sub-second part
// kept), or nothing when it cannot be read. Symbolic links are followed.
std::optional<std::int64_t> modificationTimeMs (const std::filesystem::path& path);

// A file or folder is hidden when its name starts with a dot.
bool isHidden (const std::filesystem::path& path);
} // namespace wendmark::platform
