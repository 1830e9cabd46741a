#include "ToneAnalyser.h"

#include "chain/InPlaceFft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
namespace
{
constexpr double powerFloor = 1e-20, powerCeiling = 1e12, zeroBelow = 1e-30;
constexpr int longDecayTick = 15;

double flushed (double v) { return std::fabs (v) < zeroBelow ? 0.0 : v; }
} // namespace

ToneAnalyser::ToneAnalyser() : input (inputSize, 0.0f) { prepareOrders ({ 14, 12, 10 }); }

double ToneAnalyser::fallFactor() const noexcept
{
    return std::isfinite (peakFall) ? std::pow (10.0, -static_cast<double> (peakFall) / 10.0) : 1.0;
}

void ToneAnalyser::prepareOrders (const std::array<int, 3>& orders)
{
    std::array<bool, maxOrder + 1> wanted {};
    for (const int o : orders)
        wanted[static_cast<std::size_t> (std::clamp (o, minOrder, maxOrder))] = true;

    count = 0;
    int binsSoFar = 0, windowSoFar = 0, prefixSoFar = 0;
    windows.clear();
    for (int o = maxOrder; o >= minOrder && count < maxSegments; --o)
    {
        if (! wanted[static_cast<std::size_t> (o)])
            continue;
        auto& seg = segments[static_cast<std::size_t> (count)];
        seg.order = o;
        seg.size = 1 << o;
        seg.bins = seg.size / 2 + 1;
        seg.binOffset = binsSoFar;
        seg.windowOffset = windowSoFar;
        seg.prefixOffset = prefixSoFar;
        double sum = 0.0, squares = 0.0;
        for (int i = 0; i < seg.size; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / (seg.size - 1));
            windows.push_back (static_cast<float> (w));
            sum += w;
            squares += w * w;
        }
        seg.powerScale = 4.0 / (seg.size * squares);
        seg.noiseBandwidth = seg.size * squares / (sum * sum);
        work[static_cast<std::size_t> (count)].assign (static_cast<std::size_t> (seg.size), {});
        binsSoFar += seg.bins;
        windowSoFar += seg.size;
        prefixSoFar += seg.bins + 1;
        ++count;
    }
    smoothed.assign (static_cast<std::size_t> (binsSoFar), 0.0);
    peak.assign (static_cast<std::size_t> (binsSoFar), powerFloor);
    smoothedSums.assign (static_cast<std::size_t> (prefixSoFar), 0.0);
    peakSums.assign (static_cast<std::size_t> (prefixSoFar), 0.0);
    ++prepared;
    ++changeCount;
    idle = 0;
    for (int s = 0; s < count; ++s)
    {
        segments[static_cast<std::size_t> (s)].hasData = false;
        rebuildPrefixSums (s);
    }
}

void ToneAnalyser::rebuildPrefixSums (int s) noexcept
{
    const auto& seg = segments[static_cast<std::size_t> (s)];
    double a = 0.0, b = 0.0;
    smoothedSums[prefixIndex (s, 0)] = peakSums[prefixIndex (s, 0)] = 0.0;
    for (int k = 0; k < seg.bins; ++k)
    {
        const double sv = smoothed[index (s, k)], pv = peak[index (s, k)];
        a += sv > powerFloor ? sv : 0.0;
        b += pv > powerFloor ? pv : 0.0;
        smoothedSums[prefixIndex (s, k + 1)] = a;
        peakSums[prefixIndex (s, k + 1)] = b;
    }
}

void ToneAnalyser::analyse (int order)
{
    const double fall = fallFactor();
    lastFall = fall;
    idle = 0;
    ++changeCount;
    const int frame = 1 << std::clamp (order, 0, maxOrder);
    for (int s = 0; s < count; ++s)
    {
        auto& seg = segments[static_cast<std::size_t> (s)];
        if (seg.size > frame)
            continue;
        auto& buf = work[static_cast<std::size_t> (s)];
        const int first = frame - seg.size;
        for (int i = 0; i < seg.size; ++i)
        {
            const float x = input[static_cast<std::size_t> (first + i)];
            buf[static_cast<std::size_t> (i)] = { (std::isfinite (x) ? x : 0.0f) * windows[static_cast<std::size_t> (seg.windowOffset + i)], 0.0f };
        }
        fftInPlace (buf.data(), seg.size, false);
        for (int k = 0; k < seg.bins; ++k)
        {
            const auto& v = buf[static_cast<std::size_t> (k)];
            const double power = std::clamp ((static_cast<double> (v.real()) * v.real() + static_cast<double> (v.imag()) * v.imag()) * seg.powerScale, 0.0,
                                             powerCeiling);
            auto& sm = smoothed[index (s, k)];
            auto& pk = peak[index (s, k)];
            if (seg.hasData)
            {
                sm = flushed (sm + (power - sm) * smoothing);
                pk = std::clamp (std::max (std::max (sm, powerFloor), pk * fall), powerFloor, powerCeiling);
            }
            else
            {
                sm = flushed (power);
                pk = std::max (sm, powerFloor);
            }
        }
        rebuildPrefixSums (s);
        seg.hasData = true;
    }
}

void ToneAnalyser::idleTick()
{
    const double fall = fallFactor();
    const int a = idle;
    if (a <= longDecayTick)
        idle = a + 1;
    const bool longDecay = a >= longDecayTick;
    bool moved = false;
    for (int s = 0; s < count; ++s)
    {
        const auto& seg = segments[static_cast<std::size_t> (s)];
        for (int k = 0; k < seg.bins; ++k)
        {
            auto& sm = smoothed[index (s, k)];
            if (longDecay)
            {
                const auto halved = flushed (sm * 0.5);
                moved = moved || halved != sm;
                sm = halved;
            }
            auto& pk = peak[index (s, k)];
            const auto fallen = std::clamp (pk * fall, powerFloor, powerCeiling);
            moved = moved || fallen != pk;
            pk = fallen;
        }
        rebuildPrefixSums (s);
    }
    if (moved)
        ++changeCount;
}
} // namespace kestruneamp
