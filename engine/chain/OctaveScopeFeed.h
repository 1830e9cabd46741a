#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The octave scope's data: per frame of about 1/48,000 s the average of the octave's input and
// of what the octave added to it, so the scope can draw the played note and its sub-octave in
// step. After a quarter of a second of quiet frames it stops writing. Written by the render
// chain on the audio thread while the scope is shown and the octave is audible; read without a
// lock: entries below the committed index are complete, those up to the pending index are being
// written.
class OctaveScopeFeed
{
public:
    static constexpr int size = 16384;
    static constexpr int chunkLength = 256;

    // Preparation: the frame length for the rate, the quiet limit, sums and indexes cleared.
    void prepare (double sampleRate) noexcept;

    // Audio thread: one chunk of at most 256 samples of the octave's input and output.
    void chunk (const float* input, const float* output, int m) noexcept;

    // Any thread.
    float inputAverage (int index) const noexcept { return inputs[static_cast<std::size_t> (index & (size - 1))].load (std::memory_order_relaxed); }
    float addedAverage (int index) const noexcept { return added[static_cast<std::size_t> (index & (size - 1))].load (std::memory_order_relaxed); }
    std::int32_t committedIndex() const noexcept { return committed.load (std::memory_order_acquire); }
    std::int32_t pendingIndex() const noexcept { return pending.load (std::memory_order_acquire); }
    float frameRate() const noexcept { return rate.load (std::memory_order_relaxed); }
    std::int32_t frameLength() const noexcept { return length; }
    std::int32_t quietLimit() const noexcept { return limit; }

    // Set by the octave scope while it is visible; any thread (atomic).
    std::atomic<bool> shown { false };

private:
    std::array<std::atomic<float>, size> inputs {}, added {};
    std::atomic<std::int32_t> pending { 0 }, committed { 0 };
    std::atomic<float> rate { 48000.0f };

    // Audio thread.
    float inputSum = 0.0f, addedSum = 0.0f;
    std::int32_t length = 1;
    std::int32_t fill = 0;
    std::int32_t limit = 12000;
    std::int32_t quietCount = 12001;
};
} // namespace kestruneamp
