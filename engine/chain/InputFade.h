#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestruneamp
{
// The 5 ms over which the delay and the reverb take new input in and out while their tails ring
// on: a count that steps by one sample toward full (the input heard whole) or none, the input
// weighted by count / length on the way. Audio thread, after preparation.
struct InputFade
{
    std::int32_t length = 1;   // samples from none to full
    std::int32_t position = 0; // 0 none .. length full
    float step = 1.0f;         // 1 / length

    void prepare (double rate) noexcept
    {
        length = std::max (1, static_cast<int> (0.005 * rate + 0.5));
        step = 1.0f / static_cast<float> (length);
    }

    int target (bool feedInput) const noexcept { return feedInput ? length : 0; }

    // Straight to the end the input wants, without a fade.
    void settle (bool feedInput) noexcept { position = target (feedInput); }

    // n samples of the fade at once, for calls that carry no audio.
    void skip (bool feedInput, int n) noexcept { position += std::clamp (target (feedInput) - position, -n, n); }

    // A count one sample further toward the target.
    static int stepped (int at, int towards) noexcept { return at == towards ? at : at + (towards > at ? 1 : -1); }

    // A sample weighted at a count: nothing at 0 or for a value that is not finite, whole at full.
    float weigh (float x, int at) const noexcept
    {
        if (at == 0 || ! std::isfinite (x))
            return 0.0f;
        return at == length ? x : x * static_cast<float> (at) * step;
    }
};
} // namespace kestruneamp
