#include "CompHistory.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
void CompHistory::prepare (double rate) noexcept
{
    coefficient = static_cast<float> (1.0 - std::exp (-1.0 / (std::max (rate, 1.0) * 0.01)));
    perColumn = std::max (1, static_cast<int> (std::lround (rate * 0.005)));
    dryPeak = outputPeak = lowestGainReduction = wetPeak = 0.0f;
    dryMeanSquare = outputMeanSquare = wetMeanSquare = 0.0f;
    gathered = 0;
    quietColumns = quietColumnsBeforeStop + 1;
}

CompHistory::Column CompHistory::column (int index) const noexcept
{
    const auto& c = columns[static_cast<std::size_t> (index & (numColumns - 1))];
    return { c.dry.load (std::memory_order_relaxed), c.output.load (std::memory_order_relaxed),
             c.gainReduction.load (std::memory_order_relaxed), c.wet.load (std::memory_order_relaxed),
             c.continuing.load (std::memory_order_relaxed) };
}

void CompHistory::gather (const float* dry, const float* output, const float* wet, const float* gainReductionDb, int n,
                          bool rmsLevels, bool continuing) noexcept
{
    if (! continuing)
    {
        dryPeak = outputPeak = lowestGainReduction = wetPeak = 0.0f;
        dryMeanSquare = outputMeanSquare = wetMeanSquare = 0.0f;
        gathered = 0;
        continuingFlag = 0;
    }

    const auto level = [this, rmsLevels] (float& meanSquare, float x) {
        meanSquare += (x * x - meanSquare) * coefficient;
        return rmsLevels ? std::sqrt (meanSquare) : std::fabs (x);
    };

    for (int i = 0; i < n; ++i)
    {
        outputPeak = std::max (outputPeak, level (outputMeanSquare, output[i]));
        dryPeak = std::max (dryPeak, level (dryMeanSquare, dry[i]));
        wetPeak = std::max (wetPeak, level (wetMeanSquare, wet[i]));
        lowestGainReduction = std::min (lowestGainReduction, gainReductionDb[i]);

        if (++gathered < perColumn)
            continue;

        const bool quiet = dryPeak < 1e-4f && outputPeak < 1e-4f && lowestGainReduction > -0.05f;
        quietColumns = quiet ? quietColumns + (quietColumns <= quietColumnsBeforeStop ? 1 : 0) : 0;
        if (quietColumns <= quietColumnsBeforeStop)
        {
            const auto count = written.load (std::memory_order_relaxed);
            auto& c = columns[static_cast<std::size_t> (count & (numColumns - 1))];
            c.dry.store (dryPeak, std::memory_order_relaxed);
            c.output.store (outputPeak, std::memory_order_relaxed);
            c.gainReduction.store (lowestGainReduction, std::memory_order_relaxed);
            c.wet.store (wetPeak, std::memory_order_relaxed);
            c.continuing.store (continuingFlag, std::memory_order_relaxed);
            written.store (count + 1, std::memory_order_release);
            continuingFlag = 1;
        }
        dryPeak = outputPeak = lowestGainReduction = wetPeak = 0.0f;
        gathered = 0;
    }
}
} // namespace kestruneamp
