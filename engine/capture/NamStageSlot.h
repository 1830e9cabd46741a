#pragma once

#include "capture/NamStage.h"
#include "capture/SincResampler.h"

#include "nam/Dsp.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace wendmark::nam
{
// One channel's way through a slot: up to the model rate, the network, back to the host rate.
struct NamStage::Lane
{
    SincResampler up;   // host rate to model rate
    SincResampler down; // model rate to host rate
    std::vector<float> modelIn;
    std::vector<float> modelOut;
};

// A model slot: the networks of one capture for both channels with everything they need to play
// at the host's rate and block size. Built and configured off the audio thread; once published,
// only the audio thread touches it (prepare and reset run while it does not).
//
// Each lane is either clean or owes silence: playing audio through a lane makes it owe drainTotal
// samples, so that a lane that falls idle (the second channel after a switch to mono, a stage that
// is crossfaded out) forgets its past before it is heard again.
struct NamStage::Slot
{
    // Lane 0's network first: members are destroyed in reverse, lanes and bytes before networks,
    // lane 1's network before lane 0's.
    std::array<std::unique_ptr<::nam::DSP>, 2> net;
    // The capture, kept while lane 1 has no network so that it can be built at install.
    Bytes bytes;

    // The owning stage's gain switch and counters; null until installed.
    const std::atomic<bool>* applyGain = nullptr;
    std::atomic<std::int64_t>* drained = nullptr;
    std::atomic<std::int64_t>* cleared = nullptr;

    bool ready = false; // the last configuration succeeded; only ready slots play
    float gain = 1.0f;  // linear loudness gain
    double modelRate = 0.0;
    double loudness = 0.0;
    bool hasLoudness = false;
    std::int32_t prewarm = 0; // model samples

    double hostRate = 48000.0;
    std::int32_t maxBlock = 512;
    RateMatch match;
    std::int32_t modelBlock = 1024; // model samples per host block, plus 16
    std::int32_t drainTotal = 0;    // silence that makes a lane forget, in host samples

    // The capture's traits.
    std::int32_t extraDrain = 0;
    bool recurrent = false;
    std::uint32_t signature = 0;

    std::array<std::int32_t, 2> drainLeft {};
    std::array<bool, 2> dirty {};
    std::vector<float> scratch; // the zero input of drains
    std::array<Lane, 2> lane;

    int networks() const noexcept { return (net[0] != nullptr ? 1 : 0) + (net[1] != nullptr ? 1 : 0); }

    // Sizes the slot for a host rate, block size (at most largestChunk: longer blocks are played in
    // chunks) and channel count (building lane 1's network from the kept bytes when two channels
    // need it), resets and warms the networks and flushes. Sets ready when it all succeeded; never
    // throws.
    void configure (int maxBlockSize, int channels, double rate) noexcept;

    // Audio thread (flush: controlling thread). Runs lane i over n ≤ maxBlock samples in place.
    void runLane (int i, float* samples, int n, float g) noexcept;
    // Pays up to n samples of lane i's debt of silence.
    void drainLane (int i, int n) noexcept;
    // Plays a chunk of n ≤ maxBlock samples: two channels, one (lane 1 drains) or none (both drain).
    void playChunk (float* const* channels, int numChannels, int offset, int n, float g) noexcept;
    // Pays every debt at once and resets the resamplers.
    void flush() noexcept;
};
} // namespace wendmark::nam
