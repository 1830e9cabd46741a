#pragma once

#include "chain/RollingSpectrumTap.h"

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
struct Product;

// The editor side of a spectrum tap: turns the frames the audio thread hands over into a smoothed
// spectrum and a falling peak hold per FFT bin, in dB. Every view that draws a live spectrum owns
// one per tap and ticks it from its own timer. Bin k stands for k × sampleRate / size (the owner's
// rate). Everything is allocated at construction; analyse and tick allocate nothing. Message thread
// only (the tap's ready byte is the one thing shared with the audio thread).
class LiveSpectrum
{
public:
    using Tap = wendmark::analysis::RollingSpectrumTapT<14>;
    static constexpr int minOrder = 10;
    static constexpr int maxOrder = 14;
    static constexpr int maxSize = 1 << maxOrder;
    static constexpr int maxBins = maxSize / 2 + 1;
    static constexpr float floorDb = -200.0f;

    LiveSpectrum();

    // Analyses the first 2^order samples of `input` (order clamped to 10..14) and updates the
    // curves; the first frame after an order change replaces them.
    void analyse (int order);

    // Takes a waiting frame from the tap: analyses it when it has the expected order (true);
    // otherwise, or without a frame, lets the curves decay (false). A frame is consumed either way.
    bool tick (Tap& tap, int expectedOrder);

    // How often the curves have changed: every analysed frame, every idle tick that moved a level.
    // Curves at rest keep it, so a view that draws them repaints only when it moved.
    std::uint32_t changes() const noexcept { return changeCount; }
    // The loudest level of both curves (dB), the floor when nothing was heard.
    float loudestDb() const noexcept;

    float peakFall = 0.8f; // dB per analysed frame and per idle tick
    float smoothing = 0.25f;

    std::int32_t order = 11;
    std::int32_t size = 2048;
    std::int32_t bins = 1025;
    std::vector<float> window;   // maxSize; the first `size` hold the Hann window
    std::vector<float> input;    // maxSize; the frame, oldest first
    std::vector<float> packed;   // maxSize; DC, Nyquist, then re and im of 1..N/2-1
    std::vector<float> smoothed; // maxBins, dB
    std::vector<float> peak;     // maxBins, dB
    std::int32_t idleTicks = 0;  // 0..16

private:
    std::array<std::vector<std::complex<float>>, maxOrder - minOrder + 1> work;
    std::uint32_t changeCount = 0;
    bool resting = false; // an idle tick past the smoothed curve's hold moved nothing: nor will the next

    void buildWindow();
};

// The product's show-spectra flag, created on first request from its "show_spectra" machine
// setting (true when missing). Its address stays valid until the process ends, so views keep the
// pointer and see later changes at once. Any thread (the map is guarded; the flag is atomic).
std::atomic<bool>* showSpectraFlag (const Product& product);
} // namespace kestruneamp
