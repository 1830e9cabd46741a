#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

namespace kestrune::testing
{
// A named pipe at a path for the life of the object (nobody writes to it, so opening it for
// reading blocks); made() says whether it could be made.
class ScopedNamedPipe
{
public:
    explicit ScopedNamedPipe (std::filesystem::path where) : path (std::move (where))
    {
        made_ = ::mkfifo (path.c_str(), 0600) == 0;
    }
    ~ScopedNamedPipe()
    {
        if (made_)
            ::unlink (path.c_str());
    }
    ScopedNamedPipe (const ScopedNamedPipe&) = delete;
    ScopedNamedPipe& operator= (const ScopedNamedPipe&) = delete;

    bool made() const noexcept { return made_; }

    // Runs read on a thread of its own and waits for it: true when it returned within the wait.
    // Otherwise it is taken to be blocked on the pipe, which is then opened for writing and closed
    // again until the read returns (a reader blocked opening it, or reading it, then sees its end),
    // and the answer is false; the test goes on either way.
    bool returnsWithoutBlocking (const std::function<void()>& read, std::chrono::milliseconds wait = std::chrono::seconds (5)) const
    {
        auto done = std::async (std::launch::async, read);
        if (done.wait_for (wait) == std::future_status::ready)
            return true;
        while (done.wait_for (std::chrono::milliseconds (20)) != std::future_status::ready)
            if (const int writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);
        return false;
    }

private:
    std::filesystem::path path;
    bool made_ = false;
};
} // namespace kestrune::testing
