#include "InputAlignment.h"

#include <algorithm>

namespace kestruneamp
{
void InputAlignment::prepare (int ringLength, int stride)
{
    length = std::max (2, ringLength);
    strideLength = std::max (0, stride);
    for (auto& ring : rings)
        ring.assign (static_cast<std::size_t> (length), 0.0f);
    for (auto& out : aligned)
        out.assign (static_cast<std::size_t> (strideLength), 0.0f);
    position = 0;
}

void InputAlignment::process (const float* const* inputs, int count, int n, int delay) noexcept
{
    const int d = std::clamp (delay, 0, length - 1);
    const int m = std::clamp (n, 0, strideLength);
    for (int c = 0; c < std::min (channels, count); ++c)
    {
        float* ring = rings[c].data();
        float* out = aligned[c].data();
        int w = position;
        for (int i = 0; i < m; ++i)
        {
            ring[w] = inputs[c][i];
            const int r = w - d;
            out[i] = ring[r < 0 ? r + length : r];
            if (++w == length)
                w = 0;
        }
    }
    position = static_cast<std::int32_t> ((position + m) % length);
}
} // namespace kestruneamp
