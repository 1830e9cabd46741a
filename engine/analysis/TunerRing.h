#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The tuner's copy of the input: the audio thread writes channel 0 of every sub-block into a
// ring of 32,768 samples while the tuner is on; the tuner and hum analysis read it on the message
// thread without a lock. The writer publishes its progress through the totals and the change
// count (odd while a write is in progress); a reader tells from them which samples may have been
// overwritten under it. The totals are unsigned and wrap; every difference between them is taken
// in unsigned arithmetic, so the wrap after hours of playing is harmless.
class TunerRing
{
public:
    static constexpr int size = 32768;
    static constexpr int mask = size - 1;
    // The most samples one incremental read hands over.
    static constexpr std::uint32_t readLimit = 24576;

    struct Read
    {
        std::uint32_t copied = 0;
        std::uint32_t skipped = 0; // older samples the reader missed; its oscillators still advance over them
    };

    // Audio thread: appends n samples.
    void write (const float* samples, int n) noexcept;

    // Message thread: copies the samples written since readTotal (at most readLimit, the newest
    // ones) into destination, drops any the writer may have overwritten during the copy, and moves
    // readTotal on to the committed total.
    Read readNew (std::uint32_t& readTotal, float* destination) const noexcept;

    // Message thread: the whole ring, oldest sample first, into destination (size samples);
    // false, with nothing copied, before the first write. It neither looks at the totals nor
    // retries: a block written during the copy may show up in part, which the pitch track accepts.
    bool snapshot (float* destination) const noexcept;

    // Tests: readNew with a call between the copy and the overrun check, where a writer on
    // another thread may lap the reader.
    using DuringCopy = void (*) (void* context);
    Read readNew (std::uint32_t& readTotal, float* destination, DuringCopy duringCopy, void* context) const noexcept;

    std::int32_t changes() const noexcept { return changeCount.load (std::memory_order_acquire); }       // any thread
    std::uint32_t committedTotal() const noexcept { return committed.load (std::memory_order_acquire); } // any thread
    std::uint32_t pendingTotal() const noexcept { return pending.load (std::memory_order_acquire); }     // any thread
    std::int32_t nextIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }      // any thread
    float sample (int index) const noexcept { return samples[static_cast<std::size_t> (index & mask)].load (std::memory_order_relaxed); }

private:
    // Written by the audio thread; a reader may see a mix of old and new samples, which the
    // totals let it detect (relaxed atomics, so such a read is well-defined).
    std::array<std::atomic<float>, size> samples {};
    std::atomic<std::int32_t> writeIndex { 0 };  // written by the audio thread
    std::atomic<std::int32_t> changeCount { 0 }; // written by the audio thread
    std::atomic<std::uint32_t> committed { 0 };  // written by the audio thread, after the samples
    std::atomic<std::uint32_t> pending { 0 };    // written by the audio thread, before the samples
};
} // namespace kestruneamp
