#include "InterProcessLock.h"

#include "Folders.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace wendmark::platform
{
namespace
{
std::string plainFileName (std::string text)
{
    std::replace (text.begin(), text.end(), '/', '_');
    if (text.empty() || text == "." || text == "..")
        text = "_" + text;
    return text;
}
} // namespace

InterProcessLock::InterProcessLock (std::string lockName)
    : name (plainFileName (std::move (lockName)))
{
}

InterProcessLock::~InterProcessLock()
{
    const std::lock_guard<std::mutex> lock (guard);
    if (descriptor >= 0)
    {
        ::flock (descriptor, LOCK_UN);
        ::close (descriptor);
    }
}

bool InterProcessLock::enter (int timeoutMs)
{
    const std::lock_guard<std::mutex> lock (guard);

    if (depth > 0)
    {
        ++depth;
        return true;
    }

    const auto folder = userLockFolder();
    std::error_code error;
    std::filesystem::create_directories (folder, error);
    std::filesystem::permissions (folder, std::filesystem::perms::owner_all, error);

    const auto file = folder / name;
    const int fd = ::open (file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::max (0, timeoutMs));

    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            descriptor = fd;
            depth = 1;
            return true;
        }

        if (errno != EWOULDBLOCK && errno != EINTR)
            break;

        if (std::chrono::steady_clock::now() >= deadline)
            break;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    ::close (fd);
    return false;
}

void InterProcessLock::exit()
{
    const std::lock_guard<std::mutex> lock (guard);

    if (depth == 0 || --depth > 0)
        return;

    ::flock (descriptor, LOCK_UN);
    ::close (descriptor);
    descriptor = -1;
}
} // namespace wendmark::platform
