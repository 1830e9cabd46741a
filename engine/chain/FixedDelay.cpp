#include "FixedDelay.h"

#include <algorithm>

namespace kestruneamp
{
void FixedDelay::prepare (int channels, int latency)
{
    rings.assign (static_cast<std::size_t> (std::max (channels, 0)),
                  std::vector<float> (static_cast<std::size_t> (std::max (1, latency)), 0.0f));
    length = std::max (0, latency);
    position = 0;
}

void FixedDelay::process (const float* const* inputs, float* const* outputs, int c, int n) noexcept
{
    if (n <= 0 || c <= 0)
        return;
    const int used = std::min (c, static_cast<int> (rings.size()));

    if (length == 0)
    {
        if (outputs != nullptr)
            for (int ch = 0; ch < used; ++ch)
                if (outputs[ch] != inputs[ch])
                    std::copy (inputs[ch], inputs[ch] + n, outputs[ch]);
        return;
    }

    for (int ch = 0; ch < used; ++ch)
    {
        float* ring = rings[static_cast<std::size_t> (ch)].data();
        const float* in = inputs[ch];
        float* out = outputs != nullptr ? outputs[ch] : nullptr;
        int pos = position;
        for (int i = 0; i < n; ++i)
        {
            const float x = in[i];
            if (out != nullptr)
                out[i] = ring[pos];
            ring[pos] = x;
            if (++pos == length)
                pos = 0;
        }
    }
    position = static_cast<std::int32_t> ((position + n) % length);
}
} // namespace kestruneamp
