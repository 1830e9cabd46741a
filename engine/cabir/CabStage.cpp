#include "CabStage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestruneamp
{
bool CabStage::prepare (double sampleRate, int maxBlock, int channelCount)
{
    channels = std::clamp (channelCount, 1, 2);
    ready = false;
    pending = false;
    const int block = std::max (1, maxBlock);
    if (sampleRate > 0.0 && sampleRate <= 3000000.0)
    {
        const double wanted = std::ceil (maxSeconds * sampleRate);
        const auto length = static_cast<std::int32_t> (std::clamp (wanted, 0.0, double (PartitionedConvolver::maximumLength)));
        const auto crossfade = std::max (1, static_cast<int> (std::lround (0.05 * sampleRate)));
        ready = convolver.prepare (sampleRate, block, channels, length, crossfade);
    }
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    scratchLength = block;
    for (auto& s : scratch)
        s.assign (static_cast<std::size_t> (block), 0.0f);
    muteCountdown = flushCountdown = 0;
    flushed = true;
    seconds.store (0.0f, std::memory_order_relaxed);
    responseLength.store (0, std::memory_order_relaxed);
    storedIr.clear();
    resampledCache.clear();
    return ready;
}

void CabStage::setResponse (const float* samples, int count, double sourceRate)
{
    if (samples == nullptr || count < 1)
        return;
    const double source = std::max (sourceRate, 1.0);
    seconds.store (static_cast<float> (count / source), std::memory_order_relaxed);
    const double atHostRate = sourceRate >= 8000.0 && std::isfinite (sourceRate) ? std::ceil (count * rate / sourceRate) : count;
    responseLength.store (static_cast<std::int32_t> (std::min (atHostRate, double (std::numeric_limits<std::int32_t>::max()))),
                          std::memory_order_relaxed);
    convolver.setImpulseResponse (samples, count, sourceRate);
    pending = true;
    finishPending();
}

void CabStage::finishPending()
{
    if (pending && convolver.finishPendingIr())
    {
        pending = false;
        flushRequest.exchange (true);
    }
}

std::int64_t CabStage::tailSamples() const noexcept
{
    return static_cast<std::int64_t> (responseLength.load (std::memory_order_relaxed)) + scratchLength + 1;
}

void CabStage::flush (int n) noexcept
{
    if (! ready || n > scratchLength || n <= 0)
        return;
    float* silence[2] = { scratch[0].data(), scratch[1].data() };
    for (int c = 0; c < channels; ++c)
        std::fill_n (silence[c], n, 0.0f);
    convolver.process (silence, channels, n);
}

void CabStage::process (float* const* audio, int count, int n) noexcept
{
    flushed = false;
    flushCountdown = 0;
    const int c = std::min (count, channels);
    if (muteCountdown > 0)
    {
        flush (n);
        muteCountdown -= n;
        for (int ch = 0; ch < c; ++ch)
            std::fill_n (audio[ch], std::max (n, 0), 0.0f);
        return;
    }
    if (c <= 0 || n <= 0)
        return;

    for (int ch = 0; ch < c; ++ch)
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (audio[ch][i]))
                audio[ch][i] = 0.0f;

    if (! ready)
    {
        for (int ch = 0; ch < c; ++ch)
            std::fill_n (audio[ch], n, 0.0f);
        return;
    }
    if (c >= channels)
    {
        convolver.process (audio, channels, n);
    }
    else
    {
        // A mono chain in a stereo stage feeds the second path silence from the scratch, so a
        // block longer than the scratch goes through in parts that fit it.
        for (int done = 0; done < n; done += scratchLength)
        {
            const int m = std::min (scratchLength, n - done);
            std::fill_n (scratch[1].data(), m, 0.0f);
            float* paths[2] = { audio[0] + done, scratch[1].data() };
            convolver.process (paths, channels, m);
        }
    }

    float check = 0.0f;
    for (int ch = 0; ch < c; ++ch)
        for (int i = 0; i < n; ++i)
            check += audio[ch][i] - audio[ch][i];
    if (! std::isfinite (check))
    {
        muteCountdown = std::llround (static_cast<double> (responseSeconds()) * rate) + scratchLength + 1;
        for (int ch = 0; ch < c; ++ch)
            std::fill_n (audio[ch], n, 0.0f);
    }
}

void CabStage::drain (int n) noexcept
{
    if (n <= 0)
        return;
    const bool requested = flushRequest.exchange (false);
    if (flushed)
    {
        if (! requested)
            return;
        flushed = false;
        flushCountdown = std::min<std::int64_t> (responseLength.load (std::memory_order_relaxed), std::numeric_limits<std::int32_t>::max())
                         + scratchLength + 1;
    }
    else
    {
        if (flushCountdown <= 0)
            flushCountdown = static_cast<std::int64_t> (std::ceil (maxSeconds * rate)) + 4097;
        if (requested)
            flushCountdown = std::max (flushCountdown, tailSamples());
    }
    flush (n);
    flushCountdown -= n;
    if (flushCountdown <= 0)
        flushed = true;
}
} // namespace kestruneamp
