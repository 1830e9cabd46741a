#pragma once

#include <atomic>
#include <memory>
#include <thread>

namespace kestruneamp::tallowby
{
// The threads of worlds whose WorldThread went while a run still ended: a glass that closed while
// its world built or drew lets the world go without waiting, and the world's last thread is kept
// here until it has ended. Each is joined as soon as another is kept once it ended, else when the
// framework shuts down (before it closes the display the worlds' contexts live on: the registry is
// deleted before the window system the framework made earlier), else when the binary unloads
// (JoinAtUnload). A world let go ends at its next step (WorldSteps), so each join waits that long
// at most.
//
// Threads: any; keeping and joining are serialised by a lock held only to swap the list.
class EndingWorlds
{
public:
    // Keeps a world's last thread; `running` counts that world's threads still running. The
    // threads kept earlier that have ended meanwhile are joined now, on the calling thread.
    static void keep (std::thread thread, std::shared_ptr<const std::atomic<int>> running);
    // Joins every thread kept so far, and lets the registry go.
    static void joinAll() noexcept;
};
} // namespace kestruneamp::tallowby
