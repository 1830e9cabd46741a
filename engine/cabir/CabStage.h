#pragma once

#include "cabir/CabIrShaping.h"
#include "chain/PartitionedConvolver.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kestruneamp
{
// The CAB IR block: convolves the chain's back channels with the cabinet's impulse response (up
// to five seconds, no added latency, a 50 ms crossfade when the response changes). It keeps the
// chosen response as decoded, at its own rate, and turns it into the convolver's response:
// shaped, levelled, brought to the host rate and trimmed of silence (prepareIr). While the
// block is off the convolver is fed silence until its tail has drained, so switching it on again
// starts clean; an output that turns non-finite mutes the stage until the response has played
// out. The processor owns one.
//
// Threads: prepare runs while no audio runs, under the cabinet lock. The message thread stages a
// response and finishes a pending one under the cabinet lock, which the audio thread never takes;
// a finished hand-over raises the flush request, which the audio thread takes by exchange.
class CabStage
{
public:
    static constexpr double maxSeconds = 5.0;

    // Preparation, with the cabinet lock held: rate, block and channels (1 or 2); the convolver is
    // emptied and the stored response forgotten (the selection sync stages it again). False (not
    // ready: the block then plays silence) for a rate outside 0 .. 3 MHz or a
    // response too long to plan.
    bool prepare (double sampleRate, int maxBlock, int channels);

    // Message thread, with the cabinet lock held: hands a mono response at its own rate to the
    // convolver and builds it at once when the convolver is free.
    void setResponse (const float* samples, int count, double sourceRate);

    // Message thread (or preparation); takes the cabinet lock: decodes a WAV or AIFF file held in
    // memory and makes its first channel the stored response. Bytes that do not decode (or whose
    // decoding cannot get its memory) change nothing.
    void setIrData (const void* bytes, std::size_t size);

    // With the cabinet lock held: the stored response becomes samples at rate (the resampled copy
    // is dropped) and is prepared.
    void setStoredIr (std::vector<float> samples, double rate);

    // With the cabinet lock held: shapes, levels, resamples, trims and stages the stored response.
    void prepareIr();

    // With the cabinet lock held: the shaping settings and the chain kind the level is measured for.
    const CabIrShaping& irShaping() const noexcept { return shaping; }
    void setIrShaping (const CabIrShaping& settings) noexcept { shaping = settings; }
    bool hasStoredIr() const noexcept { return ! storedIr.empty(); }
    const std::vector<float>& storedResponse() const noexcept { return storedIr; }
    double storedRate() const noexcept { return irRate; }

    // Shaping of a response at rate, in place: length with its fade, high-pass, low-pass,
    // polarity.
    void shapeIr (std::vector<float>& samples, double rate) const;
    // One cut filter over the samples, designed as the amp EQ's cut filters are.
    static void filterIr (double rate, float* samples, std::size_t count, bool highPass, int slope, float hz);

    // Message thread, with the cabinet lock held: builds a response that is still pending (the
    // selection sync calls it every tick).
    void finishPending();

    // Audio thread: the block is on (or fading); convolves min(count, prepared channels) channels
    // in place.
    void process (float* const* channels, int count, int n) noexcept;

    // Audio thread: the block is off; drains the convolver with silence. The audio passes.
    void drain (int n) noexcept;

    // Audio thread: runs the convolver over n samples of silence, output discarded.
    void flush (int n) noexcept;

    bool isReady() const noexcept { return ready; }
    bool isFlushed() const noexcept { return flushed; }
    std::int64_t muteSamplesLeft() const noexcept { return muteCountdown; }
    int channelCount() const noexcept { return channels; }
    const PartitionedConvolver& convolution() const noexcept { return convolver; }
    // The length of the prepared response in seconds, for the host's tail; any thread (atomic).
    float responseSeconds() const noexcept { return seconds.load (std::memory_order_relaxed); }

    std::mutex lock;                          // the cabinet lock: message thread (and preparation) only
    std::atomic<bool> flushRequest { false }; // any thread (atomic): set on a hand-over, taken by the audio thread
    bool bass = false;                        // under the lock: the response is levelled for the bass chain

private:
    std::int64_t tailSamples() const noexcept;

    PartitionedConvolver convolver;
    bool ready = false;
    int channels = 1;
    double rate = 48000.0;
    int scratchLength = 0;
    std::vector<float> scratch[2];
    std::int64_t muteCountdown = 0;  // audio thread
    std::int64_t flushCountdown = 0; // audio thread
    bool flushed = true;             // audio thread: the convolver holds only silence
    bool pending = false;            // message thread
    std::atomic<float> seconds { 0.0f };
    std::atomic<std::int32_t> responseLength { 0 }; // samples at the host rate; written by the message thread

    // Under the cabinet lock.
    std::vector<float> storedIr; // channel 0 of the chosen file, at its own rate
    double irRate = 48000.0;
    std::vector<float> resampledCache; // storedIr at the host rate, before shaping; empty when not made
    CabIrShaping shaping;
};
} // namespace kestruneamp
