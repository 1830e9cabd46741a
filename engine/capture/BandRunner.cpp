#include "capture/BandRunner.h"

#include <algorithm>
#include <cmath>

namespace wendmark::rigplayer
{
namespace
{
BandRunner::Coefficients coefficientsOf (const Biquad& b) noexcept { return { b.b0, b.b1, b.b2, b.a1, b.a2 }; }

void cleanPair (std::array<float, 2>& s, bool denormalsToo) noexcept
{
    if (! std::isfinite (s[0]) || ! std::isfinite (s[1]))
    {
        s = { 0.0f, 0.0f };
        return;
    }
    if (denormalsToo)
        for (auto& v : s)
            if (std::abs (v) < 1e-15f)
                v = 0.0f;
}
} // namespace

void BandRunner::prepare (double sampleRate) noexcept
{
    shortest = std::max (1, static_cast<std::int32_t> (sampleRate * 64.0 / 48000.0));
    longest = std::max (shortest, static_cast<std::int32_t> (sampleRate * 2048.0 / 48000.0));
    live.count = 0;
    reset();
}

void BandRunner::reset() noexcept
{
    for (auto& b : bands)
    {
        b.state = {};
        b.rampPos = b.rampLen = 0;
    }
    cycle = 0;
}

void BandRunner::clearChannel (int channel) noexcept
{
    for (auto& b : bands)
        b.state[static_cast<std::size_t> (channel)] = {};
}

void BandRunner::takeFrom (BandMailbox& mailbox) noexcept
{
    const auto before = live.count;
    if (! mailbox.take (live))
        return;
    live.count = std::clamp (live.count, 0, BandSet::maxBands);
    for (auto i = before; i < live.count; ++i)
    {
        auto& b = bands[static_cast<std::size_t> (i)];
        b.current = b.from = b.to = coefficientsOf (live.bands[static_cast<std::size_t> (i)]);
        b.rampPos = b.rampLen = 0;
        b.state = {};
    }
}

double BandRunner::settlingSamples (const Coefficients& c, double longestGlide) noexcept
{
    const double a1 = c[3], a2 = c[4];
    const double discriminant = a1 * a1 - 4.0 * a2;
    const double r = discriminant >= 0.0 ? (std::sqrt (discriminant) + std::abs (a1)) / 2.0 : std::sqrt (std::abs (a2));
    if (! (r > 0.0))
        return 0.0;
    if (r >= 1.0)
        return longestGlide;
    return std::log (0.001) / std::log (r);
}

void BandRunner::detectChanges() noexcept
{
    for (int i = 0; i < live.count; ++i)
    {
        auto& b = bands[static_cast<std::size_t> (i)];
        const auto wanted = coefficientsOf (live.bands[static_cast<std::size_t> (i)]);
        if (wanted == b.to)
            continue;
        b.from = b.current;
        b.to = wanted;
        const double t = std::max (settlingSamples (b.from, longest), settlingSamples (b.to, longest));
        b.rampLen = t >= longest || std::isnan (t) ? longest : std::max (shortest, static_cast<std::int32_t> (t));
        b.rampPos = 0;
    }
}

void BandRunner::run (float* const* channels, int numChannels, int n) noexcept
{
    if (n <= 0)
        return;
    detectChanges();
    const int used = std::clamp (numChannels, 0, 2);

    for (int offset = 0; offset < n;)
    {
        const int piece = std::min (n - offset, cleaningCycle - cycle);
        if (live.count > 0 && used > 0)
            runPiece (channels, used, offset, piece);
        offset += piece;
        cycle += piece;
        if (cycle >= cleaningCycle)
        {
            cycle = 0;
            clean (true);
        }
    }
    clean (false);
}

void BandRunner::runPiece (float* const* channels, int numChannels, int offset, int length) noexcept
{
    // Both channels run in one pass: they share the gliding coefficients, and their two
    // independent recursions overlap in the processor.
    float* left = channels[0] + offset;
    float* right = numChannels > 1 ? channels[1] + offset : nullptr;
    for (int i = 0; i < live.count; ++i)
    {
        auto& b = bands[static_cast<std::size_t> (i)];
        const int glide = std::clamp (b.rampLen - b.rampPos, 0, length);
        auto& zl = b.state[0];
        auto& zr = b.state[1];
        double l1 = zl[0], l2 = zl[1], r1 = zr[0], r2 = zr[1];

        const auto tick = [] (const Coefficients& q, float& sample, double& s1, double& s2) {
            const double in = sample;
            const double y = q[0] * in + s1;
            s1 = s2 + (q[1] * in - q[3] * y);
            s2 = q[2] * in - q[4] * y;
            sample = static_cast<float> (y);
        };

        int k = 0;
        for (; k < glide; ++k)
        {
            const double w = static_cast<double> (b.rampPos + k + 1) / b.rampLen;
            Coefficients q;
            for (std::size_t j = 0; j < 5; ++j)
                q[j] = b.from[j] + (b.to[j] - b.from[j]) * w;
            tick (q, left[k], l1, l2);
            if (right != nullptr)
                tick (q, right[k], r1, r2);
        }
        const auto q = b.to;
        if (right != nullptr)
            for (; k < length; ++k)
            {
                tick (q, left[k], l1, l2);
                tick (q, right[k], r1, r2);
            }
        else
            for (; k < length; ++k)
                tick (q, left[k], l1, l2);

        zl = { static_cast<float> (l1), static_cast<float> (l2) };
        if (right != nullptr)
            zr = { static_cast<float> (r1), static_cast<float> (r2) };

        b.rampPos = std::min (b.rampLen, b.rampPos + length);
        if (b.rampPos >= b.rampLen)
        {
            b.current = b.to;
        }
        else
        {
            const double w = static_cast<double> (b.rampPos) / b.rampLen;
            for (std::size_t j = 0; j < 5; ++j)
                b.current[j] = b.from[j] + (b.to[j] - b.from[j]) * w;
        }
    }
}

void BandRunner::clean (bool denormalsToo) noexcept
{
    for (int i = 0; i < live.count; ++i)
        for (auto& pair : bands[static_cast<std::size_t> (i)].state)
            cleanPair (pair, denormalsToo);
}
} // namespace wendmark::rigplayer
