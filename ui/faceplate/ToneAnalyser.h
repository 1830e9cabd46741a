#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The TONE view's high-resolution spectrum: up to four power spectra of one tap frame at falling
// FFT sizes (16,384, 4,096 and 1,024 points as the scope prepares it), each with a smoothed and a
// peak-hold power per bin and prefix sums of both, so a display point sums any band of bins in two
// subtractions. Everything is allocated by prepareOrders; analyse and idleTick allocate nothing.
// Message thread only.
class ToneAnalyser
{
public:
    static constexpr int maxOrder = 14;
    static constexpr int minOrder = 8;
    static constexpr int maxSegments = 4;
    static constexpr int inputSize = 1 << maxOrder;

    struct Segment
    {
        std::int32_t order = 0, size = 0, bins = 0;
        std::int32_t binOffset = 0, windowOffset = 0, prefixOffset = 0;
        double powerScale = 1.0;     // 4 / (N x sum of w^2)
        double noiseBandwidth = 1.0; // N x sum of w^2 / (sum of w)^2, in bins
        bool hasData = false;
    };

    ToneAnalyser();

    // Builds one segment per wanted order (each clamped to 8..14), finest first, at most four;
    // clears the spectra.
    void prepareOrders (const std::array<int, 3>& orders);

    // Analyses the frame in `input` (2^min(order, 14) samples, oldest first): every segment that
    // fits takes the newest N samples. The first frame after preparing sets the spectra outright.
    void analyse (int order);

    // One timer tick without a usable frame: the peaks fall by peakFall dB, and from the 16th idle
    // tick on the smoothed powers halve.
    void idleTick();

    float peakFall = 0.8f;
    float smoothing = 0.25f;
    double bandOctaves = 1.0 / 24.0;
    double crossfadeOctaves = 1.0 / 3.0;
    double minBins = 2.0;

    std::vector<float> input; // inputSize

    int segmentCount() const noexcept { return count; }
    const Segment& segment (int s) const noexcept { return segments[static_cast<std::size_t> (s)]; }
    double smoothedPower (int s, int bin) const noexcept { return smoothed[index (s, bin)]; }
    double peakPower (int s, int bin) const noexcept { return peak[index (s, bin)]; }
    // Sums of the smoothed (or peak) powers of bins 0..k-1 of a segment; k = 0..bins.
    double smoothedPrefix (int s, int k) const noexcept { return smoothedSums[prefixIndex (s, k)]; }
    double peakPrefix (int s, int k) const noexcept { return peakSums[prefixIndex (s, k)]; }
    int idleTicks() const noexcept { return idle; }
    // How often the spectra have changed: every preparation and analysed frame, every idle tick
    // that moved a power. Spectra at rest keep it.
    std::uint32_t changes() const noexcept { return changeCount; }
    std::int32_t prepareCount() const noexcept { return prepared; }

private:
    std::size_t index (int s, int bin) const noexcept
    {
        return static_cast<std::size_t> (segments[static_cast<std::size_t> (s)].binOffset + bin);
    }
    std::size_t prefixIndex (int s, int k) const noexcept
    {
        return static_cast<std::size_t> (segments[static_cast<std::size_t> (s)].prefixOffset + k);
    }
    void rebuildPrefixSums (int s) noexcept;
    double fallFactor() const noexcept;

    std::array<Segment, maxSegments> segments {};
    int count = 0;
    std::uint32_t changeCount = 0;
    std::array<std::vector<std::complex<float>>, maxSegments> work;
    std::vector<float> windows;
    std::vector<double> smoothed, peak, smoothedSums, peakSums;
    int idle = 0;
    double lastFall = 1.0;
    std::int32_t prepared = 0;
};
} // namespace kestruneamp
