#include "FileTimes.h"

#include <sys/stat.h>

namespace wendmark::platform
{
std::optional<std::int64_t> modificationTimeMs (const std::filesystem::path& path)
{
    struct stat info
    {};
    if (::stat (path.c_str(), &info) != 0)
        return std::nullopt;

    return static_cast<std::int64_t> (info.st_mtim.tv_sec) * 1000 + static_cast<std::int64_t> (info.st_mtim.tv_nsec / 1000000);
}

bool isHidden (const std::filesystem::path& path)
{
    auto name = path.filename().native();
    if (name.empty())
        name = path.parent_path().filename().native(); // "folder/" names its folder

    return ! name.empty() && name.front() == '.';
}
} // namespace wendmark::platform
