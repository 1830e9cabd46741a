#pragma once

#include "RigUnits.h"

#include "capture/RigPlayer.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

// The rig player driven as the processor drives it: prepared, a unit loaded, the audio thread's
// load requests served by installing code-generated Linear captures of known gains (or failing
// them), and blocks of audio run with an allocation guard around every process call.
namespace capture::testing
{
// A Linear capture that plays its input times gain; a receptive field above 1 makes it warm up.
std::vector<std::byte> linearCapture (float gain, int receptiveField = 1);

struct RigHarness
{
    // modelGains[m - 1] is the gain of model m.
    RigHarness (const RigUnit& unit, std::vector<float> modelGains, double rate = 48000.0, int maxBlock = 64, int channels = 2,
                int receptiveField = 1);

    // Message thread: serves the posted request as the captured block's load pump does, the
    // model built in place of the pool's worker, installing it or failing it; false when none
    // was posted.
    bool serve();

    // Audio thread: n samples of a constant input on the given host channels; returns channel 0.
    std::vector<float> run (int n, float input = 1.0f, int numChannels = 2);
    // Runs chunks, serving every request at once, until nothing is pending and the mix rests.
    void settle (int chunks = 400);
    float lastSample (int n = 64) { return run (n).back(); }

    wendmark::rigplayer::RigPlayer player;
    std::vector<float> gains;
    std::set<std::uint64_t> failing; // models whose loads fail
    int receptiveField = 1;
    std::int64_t allocations = 0;
    std::vector<std::vector<float>> buffers;
};
} // namespace capture::testing
