#include "capture/DelayTable.h"

namespace wendmark::rigplayer
{
DelayTable::DelayTable (std::uint64_t entries)
    : size (entries),
      delays (std::make_unique<std::atomic<std::int32_t>[]> (entries)),
      inverted (std::make_unique<std::atomic<std::uint8_t>[]> (entries)),
      allpass (std::make_unique<std::atomic<float>[]> (2 * entries))
{
    for (std::uint64_t i = 0; i < 2 * entries; ++i)
        allpass[i].store (1.0f, std::memory_order_relaxed);
}
} // namespace wendmark::rigplayer
