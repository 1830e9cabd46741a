#pragma once

#include <filesystem>
#include <vector>

namespace wendmark::platform
{
// The folders a walk down a folder tree stands in, from its root down, each resolved through its
// links. The walks of the user's folders follow a link to a folder like the folder itself, so a
// link that leads back onto the trail (onto the folder it lies in, a parent, the root) would be
// walked round for ever; the trail refuses to enter it, and refuses to go more than `deepest`
// folders below the root. One walk owns its trail; it is not shared between threads.
class FolderTrail
{
public:
    static constexpr int deepest = 32;

    // A trail standing in root; not started when root does not resolve.
    explicit FolderTrail (const std::filesystem::path& root);

    bool isStarted() const noexcept { return ! trail.empty(); }

    // Steps into folder, an entry of the folder the trail stands in, when the walk may descend
    // into it: it resolves, it is not on the trail, and fewer than `deepest` folders have been
    // entered. Each true result is matched by one leave() when the folder's walk is done.
    bool enter (const std::filesystem::path& folder);
    void leave();

private:
    std::vector<std::filesystem::path> trail; // resolved folders, the root (when it resolved) first
    int entered = 0;
};
} // namespace wendmark::platform
