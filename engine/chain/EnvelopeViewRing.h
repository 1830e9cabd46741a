#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The envelope-filter panel's trace: the filter's frequency every 5 ms in a ring of 256 entries.
// A frequency that holds within 0.1 % stops being written after 49 frames. Written by the render
// chain on the audio thread while the panel is shown and the filter is audible; an entry's
// sequence is 0 while it is rewritten and the write count after it once it is complete, so the
// panel reads whole entries without a lock.
class EnvelopeViewRing
{
public:
    static constexpr int size = 256;
    static constexpr int maxUnchangedFrames = 49;

    // Preparation: 5 ms frames at the rate; the write count stays as it was.
    void prepare (double sampleRate) noexcept;

    // Audio thread: a call that feeds the ring begins with start, one that does not with stop.
    void start() noexcept;
    void stop() noexcept { running = false; }

    // Audio thread: the length of the next chunk, ending on a frame boundary, of at most `left`
    // samples.
    int chunkLength (int left) const noexcept;

    // Audio thread: after a chunk of n samples the filter stood at hz.
    void afterChunk (float hz, int n) noexcept;

    // Any thread.
    std::int32_t writeCount() const noexcept { return written.load (std::memory_order_acquire); }
    float value (int entry) const noexcept { return values[static_cast<std::size_t> (entry & (size - 1))].load (std::memory_order_relaxed); }
    std::int32_t sequence (int entry) const noexcept { return sequences[static_cast<std::size_t> (entry & (size - 1))].load (std::memory_order_acquire); }
    std::int32_t frameLength() const noexcept { return length; }

    // Set by the envelope-filter panel while it is visible; any thread (atomic).
    std::atomic<bool> shown { false };

private:
    void write (float hz) noexcept;

    std::array<std::atomic<float>, size> values {};
    std::array<std::atomic<std::int32_t>, size> sequences {};
    std::atomic<std::int32_t> written { 0 };

    // Audio thread.
    float lastValue = 0.0f;
    std::int32_t fill = 0;
    std::int32_t length = 240;
    std::int32_t unchanged = 0;
    bool running = false;
};
} // namespace kestruneamp
