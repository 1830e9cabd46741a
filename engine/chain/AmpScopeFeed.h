#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The device scope's data: the amp's input and output side by side. A ring of the latest 2,048
// input/output pairs draws the transfer curve; bins of min/max extremes (640 until the scope asks
// for another count, 64 to 4,096) span three seconds for the wave view, the output's scaled to the
// input's level so the two traces overlay. Written by the render chain on the audio thread in every
// call in which the amp stage runs; read by the scope without a lock: the transfer sequence is odd
// while a call's pairs are being written and the bin sequence counts completed bins since the
// history last restarted, so the bin being filled is binSequence() mod binsInUse().
class AmpScopeFeed
{
public:
    static constexpr int transferSize = 2048;
    static constexpr int maxBins = 4096;
    static constexpr int binCount = 640; // until the scope asks for another count
    static constexpr int minBins = 64;

    // Preparation: the rate's bin length and smoothing, every bin and counter cleared.
    void prepare (double sampleRate) noexcept;

    // Audio thread: n samples of the amp's input and output. A bin count the scope asked for and
    // that differs from the one in use is applied first, restarting the history.
    void feed (const float* input, const float* output, int n) noexcept;

    // Any thread (the scope): asks for a number of bins, clamped to 64..4096. The audio thread
    // applies it at its next call: bin length max(1, floor(3 x rate / count)), the smoothing for
    // that length, and every bin, level and counter cleared. Nothing is allocated.
    void requestBins (int count) noexcept { requested.store (std::clamp (count, minBins, maxBins)); }
    std::int32_t requestedBins() const noexcept { return requested.load(); }

    // Any thread: the plain values as the scope reads them.
    float transferInput (int k) const noexcept { return transferIn[static_cast<std::size_t> (k)].load (std::memory_order_relaxed); }
    float transferOutput (int k) const noexcept { return transferOut[static_cast<std::size_t> (k)].load (std::memory_order_relaxed); }
    std::int32_t transferWriteIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }
    std::int32_t transferSequence() const noexcept { return sequence.load(); }
    float inputMinimum (int b) const noexcept { return extremesOf[0][static_cast<std::size_t> (b)].load (std::memory_order_relaxed); }
    float inputMaximum (int b) const noexcept { return extremesOf[1][static_cast<std::size_t> (b)].load (std::memory_order_relaxed); }
    float outputMinimum (int b) const noexcept { return extremesOf[2][static_cast<std::size_t> (b)].load (std::memory_order_relaxed); }
    float outputMaximum (int b) const noexcept { return extremesOf[3][static_cast<std::size_t> (b)].load (std::memory_order_relaxed); }
    std::int32_t binSequence() const noexcept { return completedBins.load(); }
    std::int32_t binsInUse() const noexcept { return inUse.load(); }
    std::int32_t binLength() const noexcept { return lengthInUse.load (std::memory_order_relaxed); }
    std::int32_t binFillLevel() const noexcept { return fillInUse.load (std::memory_order_relaxed); }
    float levelMatchGain() const noexcept { return matchGain; }
    float smoothingCoefficient() const noexcept { return coefficient; }
    float smoothedInputLevel() const noexcept { return smoothed[0]; }
    float smoothedOutputLevel() const noexcept { return smoothed[1]; }

private:
    void finishBin() noexcept;
    void restartBins (int count) noexcept;

    std::array<std::atomic<float>, transferSize> transferIn {}, transferOut {};
    std::atomic<std::int32_t> writeIndex { 0 };
    std::atomic<std::int32_t> sequence { 0 };
    std::array<std::array<std::atomic<float>, maxBins>, 4> extremesOf {}; // input min, input max, output min, output max
    std::atomic<std::int32_t> completedBins { 0 };
    std::atomic<std::int32_t> requested { 0 };     // written by the scope, read by the audio thread
    std::atomic<std::int32_t> inUse { binCount };  // written by the audio thread
    std::atomic<std::int32_t> lengthInUse { 240 }; // written by the audio thread
    std::atomic<std::int32_t> fillInUse { 0 };     // written by the audio thread after each call

    // Audio thread.
    std::int32_t samplesPerBin = 240;
    std::int32_t bins = binCount; // the count in use
    double rate = 48000.0;
    std::int32_t binIndex = 0, binFill = 0;
    double sums[2] {};
    float smoothed[2] {};
    float matchGain = 1.0f;
    float coefficient = 0.99f;
};
} // namespace kestruneamp
