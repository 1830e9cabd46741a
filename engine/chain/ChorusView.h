#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// Follows the chorus's LFO so the editor's chorus picture can draw it in step with the audio:
// every 5 ms frame it records the LFO phase in a ring of 256 entries. Its per-frame steps are
// exactly the sum of the chorus's per-sample rate smoothing and phase steps. advance runs on the
// audio thread; the picture reads the ring and the write count, and sets viewOpen.
class ChorusView
{
public:
    struct Entry
    {
        std::int32_t sequence;
        float phase;
        bool continuing;
    };

    static constexpr int ringSize = 256;

    void prepare (double sampleRate) noexcept;

    // Advances the display LFO by n samples and records frames while `show` is set.
    void advance (bool chorusIdle, int n, bool show, float mix, float rateHz) noexcept;

    std::int32_t writeCount() const noexcept { return written.load (std::memory_order_acquire); } // any thread
    Entry entry (int index) const noexcept;                                                       // any thread
    // The entry's sequence read again after its fields: the entry was whole when it still reads
    // the sequence entry() gave, index + 1. Any thread.
    std::int32_t sequenceAfter (int index) const noexcept;
    double currentPhase() const noexcept { return phase; } // audio thread

    std::atomic<bool> viewOpen { false }; // set by the picture while shown; any thread (atomic)

private:
    struct StoredEntry
    {
        std::atomic<std::int32_t> sequence { 0 };
        std::atomic<float> phase { 0.0f };
        std::atomic<bool> continuing { false };
    };

    double rate = 48000.0;
    double coefficient = 0.0;
    double smoothedRate = 0.0;
    double phase = 0.0;
    std::int32_t frameLength = 240;
    std::int32_t samplesIntoFrame = 0;
    bool continuing = false;
    std::array<StoredEntry, ringSize> ring;
    std::atomic<std::int32_t> written { 0 }; // written by the audio thread
};
} // namespace kestruneamp
