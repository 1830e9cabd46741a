#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The wet level of the delay or the reverb every 10 ms, for the block's picture: a ring of 512
// peaks written by the audio thread and read by the editor's timer without a lock. An entry's
// sequence is cleared before its fields are written and set (release) after them, and the write
// count is raised (release) last, so a reader that acquires both takes only whole entries.
class LevelHistory
{
public:
    static constexpr int numEntries = 512;

    struct Entry
    {
        float peak = 0.0f;
        bool continued = false; // the period before it was written too
    };

    // Preparation: 10 ms per entry at the rate (480 samples when the rate is not positive).
    void prepare (double rate) noexcept;

    // Audio thread: one sample's level. `record` says whether a period that ends here is
    // written; the record flag of the last period is kept for the next entry's continued field.
    void advance (float level, bool record) noexcept
    {
        peak = level > peak ? level : peak;
        if (++counter < period)
            return;
        counter = 0;
        if (record)
            write();
        recording = record;
        peak = 0.0f;
    }

    // Audio thread: the recording flag, counter and peak start over (the write count stays).
    void restart() noexcept;

    // Any thread.
    std::uint32_t writeCount() const noexcept { return written.load (std::memory_order_acquire); }

    // Any thread: entry k (0-based, in writing order). False when it is not written yet, has
    // been overwritten, or was being rewritten while it was read.
    bool read (std::uint32_t k, Entry& out) const noexcept;

    int samplesPerEntry() const noexcept { return period; }

private:
    void write() noexcept;

    struct StoredEntry
    {
        std::atomic<std::uint32_t> sequence { 0 };
        std::atomic<float> peak { 0.0f };
        std::atomic<std::int32_t> continued { 0 };
    };
    std::array<StoredEntry, numEntries> entries;
    std::atomic<std::uint32_t> written { 0 }; // written by the audio thread

    // Audio thread only.
    std::int32_t period = 480;
    std::int32_t counter = 0;
    float peak = 0.0f;
    bool recording = false;
};
} // namespace kestruneamp
