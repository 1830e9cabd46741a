#pragma once

#include <atomic>

namespace kestruneamp
{
// Seam (capture-player issue): stands in for the captured block's rig player and its two live
// neural stages until they land. The amp stage runs through it as through the real player: it
// plays nothing (the front channels pass unchanged), reports no latency and keeps the pack level
// switch and the device-tone flag that the player will own.
struct AmpStageSeam
{
    // The larger latency of the two live neural stages (host samples); any thread.
    int liveLatencySamples() const noexcept { return 0; }

    // Audio thread: the neural amp over the front channels, in place.
    void process (float* const*, int, int) noexcept {}

    // Audio thread: the pack level-compensation switch (`pack_level_comp`), set every call.
    bool packLevelCompensation = false;

    // The selected device carries its own tone: the amp EQ's gains are then zeroed. Written by
    // the selection sync, read by the amp EQ refresh; any thread (atomic).
    std::atomic<bool> deviceTone { false };
};
} // namespace kestruneamp
