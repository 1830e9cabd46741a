#include "EnvelopeViewRing.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
void EnvelopeViewRing::prepare (double sampleRate) noexcept
{
    length = std::max (1, static_cast<int> (std::lround (0.005 * sampleRate)));
    unchanged = 0;
    lastValue = 0.0f;
    fill = 0;
    running = false;
}

void EnvelopeViewRing::start() noexcept
{
    if (! running)
        unchanged = 0;
    running = true;
}

int EnvelopeViewRing::chunkLength (int left) const noexcept
{
    return std::min (std::max (length - fill, 1), left);
}

void EnvelopeViewRing::afterChunk (float hz, int n) noexcept
{
    if (! (std::isfinite (hz) && hz > 0.0f))
        return;
    fill += n;
    while (fill >= length)
    {
        fill -= length;
        if (lastValue > 0.0f && std::fabs (std::log2 (hz / lastValue)) < 0.001f)
        {
            if (unchanged == maxUnchangedFrames || ++unchanged == maxUnchangedFrames)
                continue;
        }
        else
        {
            unchanged = 0;
        }
        write (hz);
    }
}

void EnvelopeViewRing::write (float hz) noexcept
{
    lastValue = hz;
    const int count = written.load (std::memory_order_relaxed);
    const auto e = static_cast<std::size_t> (count & (size - 1));
    sequences[e].store (0, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    values[e].store (hz, std::memory_order_relaxed);
    sequences[e].store (count + 1, std::memory_order_release);
    written.store (count + 1, std::memory_order_release);
}
} // namespace kestruneamp
