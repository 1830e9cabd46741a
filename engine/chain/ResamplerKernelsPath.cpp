#include "ResamplerKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__AVX__)
#include <immintrin.h>
#endif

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

// The same sum as dot, to the bit (the same lanes, each summed in the same order), over a window
// that runs backwards through memory: its element t is newest[-t]. Read straight from a block of
// input, such a window waits on no store to the ring. The count is a multiple of eight.
inline float dotBackwards (const float* a, const float* newest, int count) noexcept
{
#if defined(__AVX__)
    typedef float Lanes __attribute__ ((vector_size (32)));
    Lanes lanes {};
    for (int t = 0; t < count; t += 8)
    {
        Lanes forwards, weights;
        std::memcpy (&forwards, newest - t - 7, sizeof forwards);
        std::memcpy (&weights, a + t, sizeof weights);
        lanes += weights * __builtin_shufflevector (forwards, forwards, 7, 6, 5, 4, 3, 2, 1, 0);
    }
    return ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) + ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
#else
    // Four-lane registers: lanes 0 to 3 and 4 to 7 of dot's sums.
    typedef float Lanes __attribute__ ((vector_size (16)));
    Lanes low {}, high {};
    for (int t = 0; t < count; t += 8)
    {
        Lanes older, newer, lowWeights, highWeights;
        std::memcpy (&older, newest - t - 7, sizeof older);
        std::memcpy (&newer, newest - t - 3, sizeof newer);
        std::memcpy (&lowWeights, a + t, sizeof lowWeights);
        std::memcpy (&highWeights, a + t + 4, sizeof highWeights);
        low += lowWeights * __builtin_shufflevector (newer, newer, 3, 2, 1, 0);
        high += highWeights * __builtin_shufflevector (older, older, 3, 2, 1, 0);
    }
    return ((low[0] + high[0]) + (low[1] + high[1])) + ((low[2] + high[2]) + (low[3] + high[3]));
#endif
}

#if defined(__AVX__)
// The four phases of one input sample by factor four: each phase's eight lanes as dot and
// dotBackwards keep them, the four phases' lanes then summed together by pairs and their results
// scaled and stored at once. A window read forwards from the ring and one read backwards from
// the block hold the same lanes, so both give the same bits. The taps are a multiple of eight.
inline void fourPhases (const float* coefficients, int taps, const float* window, bool backwards, float gain, float* out) noexcept
{
    __m256 sums[4] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
    for (int t = 0; t < taps; t += 8)
    {
        __m256 values;
        if (backwards)
        {
            // Lane j holds window[-(t + j)].
            const __m256 forwards = _mm256_loadu_ps (window - t - 7);
            values = _mm256_permute2f128_ps (forwards, forwards, 1);
            values = _mm256_permute_ps (values, 0x1b);
        }
        else
            values = _mm256_loadu_ps (window + t);
        for (int k = 0; k < 4; ++k)
            sums[k] = _mm256_fmadd_ps (_mm256_loadu_ps (coefficients + k * taps + t), values, sums[k]);
    }
    const __m256 pairs = _mm256_hadd_ps (_mm256_hadd_ps (sums[0], sums[1]), _mm256_hadd_ps (sums[2], sums[3]));
    const __m128 total = _mm_add_ps (_mm256_castps256_ps128 (pairs), _mm256_extractf128_ps (pairs, 1));
    _mm_storeu_ps (out, _mm_mul_ps (_mm_set1_ps (gain), total));
}
#endif

// Whether two runs of floats share no memory: only then may a window be read from the input block
// while the output is written.
inline bool apart (const float* a, long aCount, const float* b, long bCount) noexcept
{
    const auto start = [] (const float* p) { return reinterpret_cast<std::uintptr_t> (p); };
    return start (a + aCount) <= start (b) || start (b + bCount) <= start (a);
}

void upsample (PolyphaseStream& s, const float* in, float* out, int count)
{
    const auto gain = static_cast<float> (s.factor);
    const bool fromBlock = s.taps % 8 == 0 && apart (in, count, out, static_cast<long> (count) * s.factor);
    int pos = s.position;
#if defined(__AVX__)
    if (s.factor == 4 && s.taps % 8 == 0)
    {
        for (int i = 0; i < count; ++i)
        {
            pos = pos == 0 ? s.taps - 1 : pos - 1;
            s.ring[pos] = s.ring[pos + s.taps] = in[i];
            const bool backwards = fromBlock && i >= s.taps - 1;
            fourPhases (s.coefficients, s.taps, backwards ? in + i : s.ring + pos, backwards, gain, out + i * 4);
        }
        s.position = pos;
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
    {
        pos = pos == 0 ? s.taps - 1 : pos - 1;
        s.ring[pos] = s.ring[pos + s.taps] = in[i];
        // Once the block holds a whole window, the window is read from the block.
        if (fromBlock && i >= s.taps - 1)
            for (int k = 0; k < s.factor; ++k)
                out[i * s.factor + k] = gain * dotBackwards (s.coefficients + k * s.taps, in + i, s.taps);
        else
            for (int k = 0; k < s.factor; ++k)
                out[i * s.factor + k] = gain * dot (s.coefficients + k * s.taps, s.ring + pos, s.taps);
    }
    s.position = pos;
}

void downsample (PolyphaseStream& s, const float* in, float* out, int count)
{
    const bool fromBlock = s.taps % 8 == 0 && apart (in, static_cast<long> (count) * s.factor, out, count);
    int pos = s.position;
    for (int i = 0; i < count; ++i)
    {
        for (int k = 0; k < s.factor; ++k)
        {
            pos = pos == 0 ? s.taps - 1 : pos - 1;
            s.ring[pos] = s.ring[pos + s.taps] = in[i * s.factor + k];
        }
        const int newest = i * s.factor + s.factor - 1;
        out[i] = fromBlock && newest >= s.taps - 1 ? dotBackwards (s.coefficients, in + newest, s.taps)
                                                   : dot (s.coefficients, s.ring + pos, s.taps);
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

// Each output's sum runs over the taps in order, so how many outputs share a tap's broadcast changes
// no bit: eight registers of eight outputs where the registers are sixteen, four registers of four
// (the former sixteen outputs) where they are eight.
void directFir (const float* tapsReversed, int taps, const float* line, float* out, int count)
{
#if defined(__AVX__)
    constexpr int width = 8;
    constexpr int registers = 8;
#else
    constexpr int width = 4;
    constexpr int registers = 4;
#endif
    typedef float Lanes __attribute__ ((vector_size (width * sizeof (float))));
    const auto run = [&] (auto registerCount, int first) {
        constexpr int r = decltype (registerCount)::value;
        Lanes sums[r] {};
        for (int k = 0; k < taps; ++k)
        {
            const float tap = tapsReversed[k];
            const float* x = line + first + k;
            for (int g = 0; g < r; ++g)
            {
                Lanes window;
                std::memcpy (&window, x + g * width, sizeof window);
                sums[g] += tap * window;
            }
        }
        std::memcpy (out + first, sums, sizeof (float) * static_cast<std::size_t> (std::min (r * width, count - first)));
    };
    int first = 0;
    for (; first + registers * width <= count; first += registers * width)
        run (std::integral_constant<int, registers> {}, first);
    for (; first < count; first += width)
        run (std::integral_constant<int, 1> {}, first);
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

extern const Table table { &upsample, &downsample, &sincRead, &directFir };
} // namespace kestruneamp::kernels::KESTRUNE_KERNEL_VARIANT
