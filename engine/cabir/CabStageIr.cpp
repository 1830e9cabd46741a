// The cabinet stage's message-thread half: the stored response, its shaping and levelling, the
// match to the host rate and the hand-over to the convolver.
#include "cabir/CabStage.h"

#include "cabir/IrLevel.h"
#include "cabir/ReadIrFromMemory.h"
#include "chain/EqSectionDesign.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kestruneamp
{
namespace
{
constexpr float audibleFloor = 1e-4f;
constexpr int shortestCut = 64;
} // namespace

void CabStage::setIrData (const void* bytes, std::size_t size)
{
    auto decoded = decodeIr (bytes, size);
    if (! decoded)
        return;

    std::vector<float> old;
    {
        const std::lock_guard<std::mutex> guard (lock);
        old.swap (storedIr);
        setStoredIr (std::move (decoded->samples), decoded->rate);
    }
    // The old response is freed here, outside the lock.
}

void CabStage::setStoredIr (std::vector<float> samples, double sampleRate)
{
    storedIr = std::move (samples);
    irRate = sampleRate;
    resampledCache.clear();
    prepareIr();
}

void CabStage::prepareIr()
{
    try
    {
        std::vector<float> response (storedIr);
        shapeIr (response, irRate);
        const float gain = irLevelGain (response.data(), response.size(), irRate, bass);
        const auto shapedSeconds = static_cast<float> (static_cast<double> (response.size()) / std::max (irRate, 1.0));

        if (std::abs (irRate - rate) > std::max (irRate, rate) * 1e-6)
        {
            if (resampledCache.empty())
                resampledCache = irAtHostRate (storedIr, irRate, rate);
            response = resampledCache;
            shapeIr (response, rate);
        }

        for (auto& x : response)
            x *= gain;

        const auto audible = [] (float x) { return std::abs (x) >= audibleFloor; };
        const auto first = std::find_if (response.begin(), response.end(), audible);
        const auto last = std::find_if (response.rbegin(), response.rend(), audible).base();
        if (first < last)
            setResponse (&*first, static_cast<int> (last - first), rate);
        else
        {
            const float silence = 0.0f;
            setResponse (&silence, 1, rate);
        }
        seconds.store (shapedSeconds, std::memory_order_relaxed);
    }
    catch (const std::bad_alloc&)
    {
        // Without the memory to prepare it, the cabinet keeps the response it plays.
    }
}

void CabStage::shapeIr (std::vector<float>& samples, double sampleRate) const
{
    const auto length = static_cast<long> (samples.size());
    long keep = length;
    if (shaping.trimOn)
    {
        keep = std::lrint (static_cast<float> (length) * shaping.trim);
        if (keep < std::min<long> (length, shortestCut))
            keep = shortestCut;
        keep = std::min (keep, length);
    }

    if (keep < length)
    {
        samples.resize (static_cast<std::size_t> (keep));
        const long fade = std::min (std::lrint (sampleRate * 0.004), keep / 4);
        for (long i = 0; i < fade; ++i)
            samples[static_cast<std::size_t> (keep - fade + i)] *= 0.5f + 0.5f * std::cos (static_cast<float> (i + 1) / static_cast<float> (fade) * 3.14159265f);
    }

    if (shaping.highPassOn)
        filterIr (sampleRate, samples.data(), samples.size(), true, shaping.highPassSlope, shaping.highPassHz);
    if (shaping.lowPassOn)
        filterIr (sampleRate, samples.data(), samples.size(), false, shaping.lowPassSlope, shaping.lowPassHz);
    if (shaping.invert)
        for (auto& x : samples)
            x = -x;
}

void CabStage::filterIr (double sampleRate, float* samples, std::size_t count, bool highPass, int slope, float hz)
{
    const auto stages = eqdesign::cutStages (highPass, slope, hz, sampleRate);
    for (int s = 0; s < stages.used; ++s)
    {
        const auto& c = stages.coeffs[static_cast<std::size_t> (s)];
        float s1 = 0.0f, s2 = 0.0f;
        for (std::size_t i = 0; i < count; ++i)
        {
            const double x = samples[i];
            const double y = c.b0 * x + s1;
            s1 = static_cast<float> (c.b1 * x - c.a1 * y + s2);
            s2 = static_cast<float> (c.b2 * x - c.a2 * y);
            samples[i] = static_cast<float> (y);
        }
    }
}
} // namespace kestruneamp
