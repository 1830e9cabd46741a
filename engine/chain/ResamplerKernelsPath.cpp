#include "ResamplerKernels.h"

#include <algorithm>
#include <cmath>

// The resamplers' inner loops for one kernel path (the build compiles this file once per path).
namespace kestruneamp::kernels::KESTRUNE_KERNEL_VARIANT
{
namespace
{
// Eight lanes while they last, then four; the count is a multiple of four.
inline float dot (const float* a, const float* b, int count) noexcept
{
    float lanes[8] {};
    int t = 0;
    for (; t + 8 <= count; t += 8)
        for (int k = 0; k < 8; ++k)
            lanes[k] += a[t + k] * b[t + k];
    for (; t < count; t += 4)
        for (int k = 0; k < 4; ++k)
            lanes[k] += a[t + k] * b[t + k];
    return ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) + ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
}

void upsample (PolyphaseStream& s, const float* in, float* out, int count)
{
    const auto gain = static_cast<float> (s.factor);
    int pos = s.position;
    for (int i = 0; i < count; ++i)
    {
        pos = pos == 0 ? s.taps - 1 : pos - 1;
        s.ring[pos] = s.ring[pos + s.taps] = in[i];
        for (int k = 0; k < s.factor; ++k)
            out[i * s.factor + k] = gain * dot (s.coefficients + k * s.taps, s.ring + pos, s.taps);
    }
    s.position = pos;
}

void downsample (PolyphaseStream& s, const float* in, float* out, int count)
{
    int pos = s.position;
    for (int i = 0; i < count; ++i)
    {
        for (int k = 0; k < s.factor; ++k)
        {
            pos = pos == 0 ? s.taps - 1 : pos - 1;
            s.ring[pos] = s.ring[pos + s.taps] = in[i * s.factor + k];
        }
        out[i] = dot (s.coefficients, s.ring + pos, s.taps);
    }
    s.position = pos;
}

float interpolate (const SincReader& r, int index, double fraction) noexcept
{
    constexpr int taps = SincReader::taps;
    const double phase = fraction * SincReader::phases;
    const int e = std::clamp (static_cast<int> (phase), 0, SincReader::phases - 1);
    const auto frac = static_cast<float> (phase - e);
    const float* a = r.table + static_cast<long> (e) * taps;
    const float* b = a + taps;
    const float* h = r.history + (index - (SincReader::halfTaps - 1));

    // Eight partial sums let the compiler keep the 64 taps in vector registers.
    float partial[8] = {};
    for (int j0 = 0; j0 < taps; j0 += 8)
        for (int k = 0; k < 8; ++k)
        {
            const int j = j0 + k;
            partial[k] += (a[j] + (b[j] - a[j]) * frac) * h[j];
        }
    return ((partial[0] + partial[1]) + (partial[2] + partial[3])) + ((partial[4] + partial[5]) + (partial[6] + partial[7]));
}

int sincRead (const SincReader& r, double& position, float* out, int maxOut)
{
    int produced = 0;
    while (produced < maxOut)
    {
        const double floorPosition = std::floor (position);
        // Needs 31 samples before and 32 after the read position.
        if (floorPosition >= r.fill - SincReader::halfTaps || floorPosition < SincReader::halfTaps - 1)
            break;
        const auto index = static_cast<int> (floorPosition);
        out[produced++] = r.bypass ? r.history[index] : interpolate (r, index, position - floorPosition);
        position += r.step;
    }
    return produced;
}
} // namespace

extern const Table table { &upsample, &downsample, &sincRead };
} // namespace kestruneamp::kernels::KESTRUNE_KERNEL_VARIANT
