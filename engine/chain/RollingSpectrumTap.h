#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace wendmark::analysis
{
// A spectrum tap: the render chain feeds it a signal (channel 0 at one point of the chain) and,
// up to 30 times a second, hands the newest 2^order samples to a view as a frame. The ready
// byte is the whole hand-off: the audio thread fills the frame only while it is 0 and sets it
// last (release); the view copies the frame after it has seen 1 (acquire) and then stores 0.
// A slow view only makes the writer skip frames; it never sees a torn one. MaxOrder is the
// largest frame order (14: 16,384 points).
template <int MaxOrder>
struct RollingSpectrumTapT
{
    static constexpr int capacity = 1 << MaxOrder;
    static constexpr std::uint32_t mask = capacity - 1;

    std::array<float, capacity> ring {}; // audio thread: sample k at ring[k mod capacity]
    std::uint64_t written = 0;           // audio thread: samples fed in total
    std::uint64_t lastPublished = 0;     // audio thread: `written` at the last frame
    std::int32_t lastOrder = -1;         // audio thread: order of the last frame; -1 none

    alignas (64) std::atomic<std::uint8_t> ready { 0 }; // 1 while a frame waits for the view
    alignas (64) std::array<float, capacity> frame {};  // the newest frameSize samples, oldest first
    std::int32_t frameSize = 0;
    std::int32_t order = 0;
    std::int32_t newSamples = 0; // fed between the previous frame and this one

    // Preparation: nothing fed, nothing published.
    void restart() noexcept
    {
        written = 0;
        lastPublished = 0;
        lastOrder = -1;
    }

    // Audio thread.
    void feed (const float* samples, int n) noexcept
    {
        for (int k = 0; k < n; ++k)
            ring[static_cast<std::size_t> ((written + static_cast<std::uint64_t> (k)) & mask)] = samples[k];
        written += static_cast<std::uint64_t> (std::max (n, 0));
    }

    // Audio thread: n samples of silence (a block that is off).
    void feedSilence (int n) noexcept
    {
        for (int k = 0; k < n; ++k)
            ring[static_cast<std::size_t> ((written + static_cast<std::uint64_t> (k)) & mask)] = 0.0f;
        written += static_cast<std::uint64_t> (std::max (n, 0));
    }

    // Audio thread: hands the newest 2^wantedOrder samples over when the view has taken the last
    // frame and either the order changed or a thirtieth of a second (at least 8 kHz) has passed.
    void publish (int wantedOrder, double sampleRate) noexcept
    {
        const int o = std::clamp (wantedOrder, 0, MaxOrder);
        const auto size = std::uint64_t { 1 } << o;
        const auto interval = static_cast<std::uint64_t> (std::max (1L, std::lround (std::max (sampleRate, 8000.0) / 30.0)));
        if (written < size || (o == lastOrder && written - lastPublished < interval)
            || ready.load (std::memory_order_acquire) != 0)
            return;

        const auto start = written - size;
        for (std::uint64_t k = 0; k < size; ++k)
            frame[static_cast<std::size_t> (k)] = ring[static_cast<std::size_t> ((start + k) & mask)];
        frameSize = static_cast<std::int32_t> (size);
        order = o;
        newSamples = static_cast<std::int32_t> (std::min<std::uint64_t> (written - lastPublished, capacity));
        lastPublished = written;
        lastOrder = o;
        ready.store (1, std::memory_order_release);
    }
};
} // namespace wendmark::analysis
