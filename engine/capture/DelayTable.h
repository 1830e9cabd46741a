#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace wendmark::rigplayer
{
// Per model of the applied unit (entry i for model i + 1): the lag that lines it up with the dry
// signal in host samples, whether its polarity is inverted and two first-order all-pass
// coefficients (1 = none). Its size is fixed when it is built. The message thread writes the
// entries while the audio thread may read them, one relaxed atomic each; a reader may see a mix of
// old and new entries for one block.
struct DelayTable
{
    explicit DelayTable (std::uint64_t entries);

    DelayTable (const DelayTable&) = delete;
    DelayTable& operator= (const DelayTable&) = delete;

    const std::uint64_t size;
    std::unique_ptr<std::atomic<std::int32_t>[]> delays;   // 0..maxDelay; 0 when built
    std::unique_ptr<std::atomic<std::uint8_t>[]> inverted; // 1 = inverted; 0 when built
    std::unique_ptr<std::atomic<float>[]> allpass;         // 2 per model; 1.0 when built
};
} // namespace wendmark::rigplayer
