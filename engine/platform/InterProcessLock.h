#pragma once

#include <mutex>
#include <string>

namespace wendmark::platform
{
// A named lock shared by every process of the same user: an exclusive advisory lock on a file
// named after the lock in the user's lock folder (Folders.h). Entering is re-entrant for the
// same object; other objects and other processes wait. Not real-time safe: it sleeps and makes
// system calls.
class InterProcessLock
{
public:
    // The name must be a plain file name; path separators are replaced.
    explicit InterProcessLock (std::string name);
    ~InterProcessLock();

    InterProcessLock (const InterProcessLock&) = delete;
    InterProcessLock& operator= (const InterProcessLock&) = delete;

    // Waits up to timeoutMs (0: one try) for the lock. False when it could not be taken, also
    // when the lock file cannot be created or opened.
    bool enter (int timeoutMs);

    // Leaves the lock once; the last exit releases it.
    void exit();

private:
    const std::string name;
    std::mutex guard; // any thread
    int descriptor = -1;
    int depth = 0;
};
} // namespace wendmark::platform
