#include "ChorusView.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
void ChorusView::prepare (double sampleRate) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    coefficient = std::exp (-1.0 / (0.05 * rate));
    frameLength = std::max (1, static_cast<int> (std::lround (0.005 * rate)));
    samplesIntoFrame = 0;
    continuing = false;
}

ChorusView::Entry ChorusView::entry (int index) const noexcept
{
    const auto& e = ring[static_cast<std::size_t> (index & (ringSize - 1))];
    return { e.sequence.load (std::memory_order_acquire), e.phase.load (std::memory_order_relaxed),
             e.continuing.load (std::memory_order_relaxed) };
}

std::int32_t ChorusView::sequenceAfter (int index) const noexcept
{
    std::atomic_thread_fence (std::memory_order_acquire);
    return ring[static_cast<std::size_t> (index & (ringSize - 1))].sequence.load (std::memory_order_relaxed);
}

void ChorusView::advance (bool chorusIdle, int n, bool show, float mix, float rateHz) noexcept
{
    if (n <= 0)
        return;
    if (chorusIdle)
    {
        if (! (mix > 0.0f))
            return;
        phase = 0.0;
        smoothedRate = rateHz;
        continuing = false;
    }

    const double target = rateHz;
    const double b = coefficient;
    int left = n;
    while (left > 0)
    {
        const int k = std::min (left, frameLength - samplesIntoFrame);
        const double bk = std::pow (b, k);
        const double sum = k * target + (smoothedRate - target) * b * (1.0 - bk) / (1.0 - b);
        phase += sum / rate;
        phase -= std::floor (phase);
        smoothedRate = target + (smoothedRate - target) * bk;
        if (std::fabs (smoothedRate - target) < 1e-12)
            smoothedRate = target;

        left -= k;
        samplesIntoFrame += k;
        if (samplesIntoFrame < frameLength)
            continue;
        samplesIntoFrame = 0;
        if (show)
        {
            const auto count = written.load (std::memory_order_relaxed);
            auto& e = ring[static_cast<std::size_t> (count & (ringSize - 1))];
            // The sequence is cleared while the fields change, so a reader that sees the same
            // complete sequence before and after its reads has read one whole entry.
            e.sequence.store (0, std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_release);
            e.phase.store (static_cast<float> (phase), std::memory_order_relaxed);
            e.continuing.store (continuing, std::memory_order_relaxed);
            e.sequence.store (count + 1, std::memory_order_release);
            written.store (count + 1, std::memory_order_release);
            continuing = true;
        }
        else
        {
            continuing = false;
        }
    }
}
} // namespace kestruneamp
