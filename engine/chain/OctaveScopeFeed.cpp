#include "OctaveScopeFeed.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
void OctaveScopeFeed::prepare (double sampleRate) noexcept
{
    length = std::max (1, static_cast<int> (std::ceil (sampleRate / 48000.0 - 1e-9)));
    const double frames = sampleRate / length;
    rate.store (static_cast<float> (frames), std::memory_order_relaxed);
    limit = std::max (1, static_cast<int> (std::lround (0.25 * frames)));
    quietCount = limit + 1;
    inputSum = addedSum = 0.0f;
    fill = 0;
    pending.store (0, std::memory_order_relaxed);
    committed.store (0, std::memory_order_release);
}

void OctaveScopeFeed::chunk (const float* input, const float* output, int m) noexcept
{
    int index = committed.load (std::memory_order_relaxed);
    pending.store (index + (fill + m) / length, std::memory_order_release);
    bool advanced = false;
    for (int i = 0; i < m; ++i)
    {
        inputSum += input[i];
        addedSum += output[i] - input[i];
        if (++fill < length)
            continue;

        const float in = inputSum / static_cast<float> (length);
        const float add = addedSum / static_cast<float> (length);
        inputSum = addedSum = 0.0f;
        fill = 0;
        const bool quiet = std::fabs (in) < 1e-4f && std::fabs (add) < 1e-4f;
        quietCount = quiet ? std::min (quietCount, limit) + 1 : 0;
        if (quietCount <= limit)
        {
            inputs[static_cast<std::size_t> (index & (size - 1))].store (in, std::memory_order_relaxed);
            added[static_cast<std::size_t> (index & (size - 1))].store (add, std::memory_order_relaxed);
            ++index;
            advanced = true;
        }
    }
    if (advanced)
        committed.store (index, std::memory_order_release);
}
} // namespace kestruneamp
