#pragma once

#include <atomic>
#include <mutex>
#include <vector>

namespace kestrune::testing
{
// The fences that go over with the frames between a world's thread and the glass: while recording,
// each fence made (glFenceSync) and each wait for one on the GL's side (glWaitSync), with the side
// of the thread (the world's thread, by its name, or any other). The program hands the framework
// these entry points through a glXGetProcAddress of its own (WorldGlx.cpp).
struct FenceCalls
{
    struct Call
    {
        bool onTheWorldsThread = false, made = false;
        const void* fence = nullptr;
    };
    static inline std::atomic<bool> recording { false };
    static std::vector<Call> calls();
    static void clear();
    static void note (const Call& call);

private:
    static inline std::mutex mutex;
    static inline std::vector<Call> noted;
};
} // namespace kestrune::testing
