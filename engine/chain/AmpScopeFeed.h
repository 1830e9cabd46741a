#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The device scope's data: the amp's input and output side by side. A ring of the latest 2,048
// input/output pairs draws the transfer curve; 640 bins of min/max extremes span three seconds
// for the wave view, the output's scaled to the input's level so the two traces overlay. Written
// by the render chain on the audio thread in every call in which the amp stage runs; read by the
// scope without a lock: the transfer sequence is odd while a call's pairs are being written and
// the bin sequence counts completed bins.
class AmpScopeFeed
{
public:
    static constexpr int transferSize = 2048;
    static constexpr int maxBins = 4096;
    static constexpr int binCount = 640;

    // Preparation: the rate's bin length and smoothing, every bin and counter cleared.
    void prepare (double sampleRate) noexcept;

    // Audio thread: n samples of the amp's input and output.
    void feed (const float* input, const float* output, int n) noexcept;

    // Any thread: the plain values as the scope reads them.
    float transferInput (int k) const noexcept { return transferIn[static_cast<std::size_t> (k)].load (std::memory_order_relaxed); }
    float transferOutput (int k) const noexcept { return transferOut[static_cast<std::size_t> (k)].load (std::memory_order_relaxed); }
    std::int32_t transferWriteIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }
    std::int32_t transferSequence() const noexcept { return sequence.load(); }
    float inputMinimum (int b) const noexcept { return bins[0][static_cast<std::size_t> (b)].load (std::memory_order_relaxed); }
    float inputMaximum (int b) const noexcept { return bins[1][static_cast<std::size_t> (b)].load (std::memory_order_relaxed); }
    float outputMinimum (int b) const noexcept { return bins[2][static_cast<std::size_t> (b)].load (std::memory_order_relaxed); }
    float outputMaximum (int b) const noexcept { return bins[3][static_cast<std::size_t> (b)].load (std::memory_order_relaxed); }
    std::int32_t binSequence() const noexcept { return completedBins.load(); }
    std::int32_t binLength() const noexcept { return samplesPerBin; }
    float levelMatchGain() const noexcept { return matchGain; }
    float smoothingCoefficient() const noexcept { return coefficient; }
    float smoothedInputLevel() const noexcept { return smoothed[0]; }
    float smoothedOutputLevel() const noexcept { return smoothed[1]; }

private:
    void finishBin() noexcept;

    std::array<std::atomic<float>, transferSize> transferIn {}, transferOut {};
    std::atomic<std::int32_t> writeIndex { 0 };
    std::atomic<std::int32_t> sequence { 0 };
    std::array<std::array<std::atomic<float>, maxBins>, 4> bins {}; // input min, input max, output min, output max
    std::atomic<std::int32_t> completedBins { 0 };

    // Audio thread.
    std::int32_t samplesPerBin = 240;
    double rate = 48000.0;
    std::int32_t binIndex = 0, binFill = 0;
    double sums[2] {};
    float smoothed[2] {};
    float matchGain = 1.0f;
    float coefficient = 0.99f;
};
} // namespace kestruneamp
