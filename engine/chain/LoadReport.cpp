#include "LoadReport.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
const std::array<std::array<const char*, 2>, numStageSlots> stageNames { {
    { "TOTAL", "TOTAL" },
    { "TUNER", "TUNER" },
    { "GATE", "GATE" },
    { "COMP", "COMP" },
    { "OCTAVE", "OCTAVE" },
    { "ENVELOPE", "ENVELOPE" },
    { "DRIVE", "DRIVE" },
    { "AMP", "AMP" },
    { "AMP EQ", "AMP EQ" },
    { "CHORUS", "CHORUS" },
    { "DELAY", "DELAY" },
    { "REVERB", "REVERB" },
    { "CAB", "CAB" },
    { "LIMIT", "LIMIT" },
    { "OUT", "OUT" },
} };

void LoadReport::update (const StageTimes& times, int n, double sampleRate, double cpuSeconds) noexcept
{
    const double budget = static_cast<double> (n) / sampleRate * 1e9;
    if (! (sampleRate > 0.0) || ! (budget > 0.0))
        return;

    for (std::size_t k = 0; k < means.size(); ++k)
    {
        const auto load = static_cast<float> (times[k] / budget * 100.0);
        const float mean = means[k].load (std::memory_order_relaxed);
        means[k].store (mean + (load - mean) * 0.08f, std::memory_order_relaxed);
        if (load > worsts[k].load (std::memory_order_relaxed))
            worsts[k].store (load, std::memory_order_relaxed);
    }

    if (times[totalSlot] > budget)
        overrunCount.fetch_add (1, std::memory_order_relaxed);
    const auto totalLoad = static_cast<float> (times[totalSlot] / budget * 100.0);
    loadPeakAccum = std::max (loadPeakAccum, totalLoad);
    loadSampleAccum += n;
    if (loadSampleAccum >= static_cast<std::int32_t> (std::lround (sampleRate / 30.0)))
    {
        const int next = (head.load (std::memory_order_relaxed) + 1) % historySize;
        historyLoads[static_cast<std::size_t> (next)].store (loadPeakAccum, std::memory_order_relaxed);
        head.store (next, std::memory_order_relaxed);
        loadPeakAccum = 0.0f;
        loadSampleAccum = 0;
    }

    const double seconds = static_cast<double> (n) / std::max (sampleRate, 1.0);
    const auto c = static_cast<float> (cpuSeconds / seconds * 100.0);
    cpu.exchange (0.9f * cpu.load (std::memory_order_relaxed) + 0.1f * c);
}

void LoadReport::resetBreakdown() noexcept
{
    for (auto& w : worsts)
        w.exchange (0.0f);
    overrunCount.exchange (0);
    for (auto& h : historyLoads)
        h.exchange (0.0f);
}
} // namespace kestruneamp
