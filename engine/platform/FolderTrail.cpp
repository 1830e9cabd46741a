#include "platform/FolderTrail.h"

#include <algorithm>
#include <system_error>

namespace wendmark::platform
{
FolderTrail::FolderTrail (const std::filesystem::path& root)
{
    std::error_code error;
    auto resolved = std::filesystem::canonical (root, error);
    if (! error)
        trail.push_back (std::move (resolved));
}

bool FolderTrail::enter (const std::filesystem::path& folder)
{
    std::error_code error;
    auto resolved = std::filesystem::canonical (folder, error);
    if (error || entered >= deepest || std::find (trail.begin(), trail.end(), resolved) != trail.end())
        return false;

    trail.push_back (std::move (resolved));
    ++entered;
    return true;
}

void FolderTrail::leave()
{
    trail.pop_back();
    --entered;
}
} // namespace wendmark::platform
