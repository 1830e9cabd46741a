#include "Limiter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestruneamp
{
bool Limiter::prepare (double rate, int channels, int maxBlock)
{
    prepared = false;
    const double longest = std::ceil (0.02 * rate);
    Oversampler::Plan plan;
    if (! std::isfinite (rate) || rate <= 0.0 || rate > 3000000.0 || channels < 1 || channels > 16
        || ! Oversampler::plan (factor, channels, tapsPerPhase, plan) || longest <= 1.0)
        return false;
    if (! oversampler.prepare (factor, channels, tapsPerPhase))
        return false;

    sampleRate = rate;
    channelCount = channels;
    chunkLength = std::clamp (maxBlock, 1, 1048576);
    const auto c20 = static_cast<int> (longest);

    const auto oneMs = static_cast<int> (std::lround (0.001 * rate));
    lookAhead = std::max (2, std::min (c20, oneMs));

    work.assign (static_cast<std::size_t> (channels), std::vector<float> (static_cast<std::size_t> (factor * chunkLength), 0.0f));
    delayLines.assign (static_cast<std::size_t> (channels), std::vector<float> (static_cast<std::size_t> (factor * c20), 0.0f));
    delayLength = std::min (factor * lookAhead, factor * c20);
    peaks.setLength (std::min (factor * lookAhead + 1, factor * c20 + 1));
    ceilingGlide = std::exp (-1.0 / (0.002 * rate * factor));

    prepared = true;
    configure (settings);
    reset();
    return true;
}

void Limiter::configure (const Settings& newSettings) noexcept
{
    settings = newSettings;
    ceilingTarget = std::clamp (std::isfinite (settings.ceilingDb) ? settings.ceilingDb : -1.0, -200.0, 60.0);
    if (resetFlag || ceilingTarget >= ceiling)
        ceiling = ceilingTarget;

    const double releaseMs = std::isfinite (settings.releaseMs) ? settings.releaseMs : 100.0;
    const double steps = std::max (8.0 * factor, releaseMs * 0.001 * sampleRate * factor);
    releaseCoefficient = static_cast<float> (std::exp (-1.0 / steps));
    if (releaseCoefficient >= 1.0f)
        releaseCoefficient = std::nextafter (1.0f, 0.0f);
}

void Limiter::reset() noexcept
{
    oversampler.reset();
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);
    delayPosition = 0;
    peaks.reset();
    gain = 0.0f;
    publishedGain.store (0.0f, std::memory_order_relaxed);
    lastChannelCount = 0;
    ceiling = ceilingTarget;
    resetFlag = true;
}

void Limiter::process (float* const* channels, int c, int n) noexcept
{
    if (c < 0 || n <= 0 || ! prepared || c > channelCount)
        return;
    if (c > 0 && channels == nullptr)
        return;

    if (c != lastChannelCount)
        reset();
    lastChannelCount = c;
    resetFlag = false;

    if (c == 0)
    {
        for (long step = 0; step < static_cast<long> (factor) * n && ceiling > ceilingTarget; ++step)
            glideCeiling();
        return;
    }

    for (int offset = 0; offset < n; offset += chunkLength)
        processChunk (channels, c, offset, std::min (chunkLength, n - offset));

    if (! std::isfinite (gain) || std::fabs (gain) < 1e-15f)
        gain = 0.0f;
    publishedGain.store (gain, std::memory_order_relaxed);
}

void Limiter::processChunk (float* const* channels, int c, int offset, int m) noexcept
{
    float* in[16];
    float* up[16];
    for (int ch = 0; ch < c; ++ch)
    {
        in[ch] = channels[ch] + offset;
        up[ch] = work[static_cast<std::size_t> (ch)].data();
        for (int i = 0; i < m; ++i)
        {
            const float x = in[ch][i];
            in[ch][i] = std::isfinite (x) ? std::clamp (x, -1.0e6f, 1.0e6f) : 0.0f;
        }
    }
    oversampler.upsample (in, c, m, up);

    // The peak window's head and the gain it needs change far less often than every step, so
    // the logarithm is only taken when either moved.
    float lastHead = -1.0f;
    double lastCeiling = std::numeric_limits<double>::quiet_NaN();
    // Below this head the logarithm stays under the ceiling by far more than its rounding, so the
    // gain needed is 0 without taking it: a millidecibel under the ceiling.
    float quietBelow = 0.0f;
    float needed = 0.0f;
    float linear = 1.0f;
    float linearFor = 0.0f;

    const int steps = factor * m;
    int pos = delayPosition;
    for (int j = 0; j < steps; ++j)
    {
        glideCeiling();

        float x = 0.0f;
        for (int ch = 0; ch < c; ++ch)
            x = std::max (x, std::fabs (up[ch][j]));
        const float head = peaks.push (x);
        if (head != lastHead || ceiling != lastCeiling)
        {
            if (ceiling != lastCeiling)
                quietBelow = static_cast<float> (std::pow (10.0, (static_cast<float> (ceiling) - 1e-3) / 20.0));
            lastHead = head;
            lastCeiling = ceiling;
            needed = head < quietBelow ? 0.0f
                                       : std::min (0.0f, static_cast<float> (ceiling) - 20.0f * std::log10 (std::max (head, 1e-12f)));
        }
        gain = std::min (gain * releaseCoefficient, needed);
        if (gain != linearFor)
        {
            linearFor = gain;
            linear = std::exp (gain * 0.11512925464970229f); // 10^(gain/20)
        }

        for (int ch = 0; ch < c; ++ch)
        {
            float& slot = delayLines[static_cast<std::size_t> (ch)][static_cast<std::size_t> (pos)];
            const float delayed = slot;
            slot = up[ch][j];
            up[ch][j] = delayed * linear;
        }
        if (++pos == delayLength)
            pos = 0;
    }
    delayPosition = pos;

    oversampler.downsample (up, c, m, in);
}
} // namespace kestruneamp
