#include "capture/CleanBlend.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wendmark::rigplayer
{
namespace
{
constexpr float fullBandHz = 20000.0f;

void cleanPair (std::array<float, 2>& s, bool denormalsToo) noexcept
{
    if (! std::isfinite (s[0]) || ! std::isfinite (s[1]))
        s = { 0.0f, 0.0f };
    else if (denormalsToo)
        for (auto& v : s)
            if (std::abs (v) < 1e-15f)
                v = 0.0f;
}

// One sample through a stage with its states held in registers.
inline double svfTick (const CleanBlend::Svf& f, double x, double& s1, double& s2) noexcept
{
    const double t = x - s2;
    const double band = f.a1 * s1 + f.a2 * t;
    const double low = s2 + f.a2 * s1 + f.a3 * t;
    s1 = 2.0 * band - s1;
    s2 = 2.0 * low - s2;
    return f.m0 * x + f.m1 * band + f.m2 * low;
}

// One first-order all-pass over a block, its coefficient stepping linearly; skipped (with its
// states parked on the last sample, so that it restarts without a step) while it stays at 1.
void runAllpass (float* x, int n, const GainStep& a, std::array<float, 2>& state) noexcept
{
    if (a.from == 1.0f && a.to == 1.0f)
    {
        state = { x[n - 1], x[n - 1] };
        return;
    }
    float x1 = state[0], y1 = state[1];
    const float slope = (a.to - a.from) / static_cast<float> (n);
    for (int k = 0; k < n; ++k)
    {
        const float c = a.from + static_cast<float> (k + 1) * slope;
        const float in = x[k];
        const float y = c * (in - y1) + x1;
        x1 = in;
        y1 = y;
        x[k] = y;
    }
    state = { x1, y1 };
}
} // namespace

void CleanBlend::Svf::setup (double fs, int channelCount, bool highPass) noexcept
{
    sampleRate = fs;
    channels = std::clamp (channelCount, 1, maxChannels);
    m0 = highPass ? 1.0 : 0.0;
    m1 = highPass ? -std::numbers::sqrt2 : 0.0;
    m2 = highPass ? -1.0 : 1.0;
    clear();
}

void CleanBlend::Svf::design (double cutoff) noexcept
{
    const double f = std::min (0.49 * sampleRate, std::max (1.0, cutoff));
    const double g = std::tan (std::numbers::pi * f / sampleRate);
    a1 = 1.0 / (1.0 + g * (g + std::numbers::sqrt2));
    a2 = g * a1;
    a3 = g * a2;
}

void CleanBlend::prepare (int maxBlockSize, int channelCount, double fs)
{
    sampleRate = fs;
    channels = channelCount < 2 ? 1 : 2;
    maxBlock = std::max (1, maxBlockSize);
    maxLag = static_cast<std::int32_t> (std::ceil (fs * 2048.0 / 48000.0));
    lagRamp = std::max (1, static_cast<std::int32_t> (0.01 * fs));
    ringLength = 1;
    while (ringLength < maxBlock + maxLag + 1)
        ringLength *= 2;
    for (auto& ring : rings)
        ring.assign (static_cast<std::size_t> (ringLength), 0.0f);
    for (auto& out : outputs)
        out.assign (static_cast<std::size_t> (maxBlock), 0.0f);
    scratch.assign (static_cast<std::size_t> (maxBlock), 0.0f);
    for (std::size_t i = 0; i < filters.size(); ++i)
        filters[i].setup (fs, channels, i >= 2);
}

void CleanBlend::configure() noexcept
{
    const float a = amount.load (std::memory_order_relaxed);
    const float hz = crossoverHz.load (std::memory_order_relaxed);
    active = a > 0.0f;
    mixFade = active ? 1.0f : 0.0f;
    dryWeight = a;
    wetWeight = 1.0f - a;
    snapAll = true;
    smoothedHz = designedHz = hz;
    fullBand = hz >= fullBandHz;
    designAll (hz);
    reset();
}

void CleanBlend::reset() noexcept
{
    for (auto& f : filters)
        f.clear();
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    writePos = 0;
    for (auto& d : delays)
        d.settle();
    cycle = 0;
    allpassState = {};
    lags = {};
}

void CleanBlend::designAll (float hz) noexcept
{
    for (auto& f : filters)
        f.design (hz);
}

void CleanBlend::clearChannel (int channel) noexcept
{
    const auto c = static_cast<std::size_t> (channel);
    for (auto& slot : allpassState)
        slot[c] = {};
    for (auto& d : delays)
        d.clearChannel (channel);
    if (c < rings.size())
        std::fill (rings[c].begin(), rings[c].end(), 0.0f);
    for (auto& f : filters)
        f.state[c] = {};
}

void CleanBlend::startAndWrite (const float* const* dry, int n) noexcept
{
    if (! active && amount.load (std::memory_order_relaxed) > 0.0f)
    {
        active = true;
        mixFade = 0.0f;
        dryWeight = 0.0f;
        wetWeight = 1.0f;
        snapAll = true;
        designAll (1.0f);
        smoothedHz = designedHz = 1.0f;
        reset();
    }
    if (! active)
        return;

    const auto mask = static_cast<std::uint64_t> (ringLength - 1);
    for (int c = 0; c < channels; ++c)
    {
        auto& ring = rings[static_cast<std::size_t> (c)];
        for (int k = 0; k < n; ++k)
            ring[static_cast<std::size_t> ((writePos + static_cast<std::uint64_t> (k)) & mask)] = dry[c][k];
    }
    writePos += static_cast<std::uint64_t> (n);
}

void CleanBlend::alignSlots (const DelayTable* table, const std::array<std::uint64_t, 2>& models, const SlotMixStep& mix,
                             int numChannels, int n) noexcept
{
    std::array<GainStep, 2> gains;
    std::array<std::array<GainStep, 2>, 2> coefficients;

    for (std::size_t s = 0; s < 2; ++s)
    {
        const auto model = models[s];
        std::int32_t lag = 0;
        bool invert = false;
        std::array<float, 2> wantedAllpass { 1.0f, 1.0f };
        if (table != nullptr && model >= 1 && model <= table->size)
        {
            const auto i = model - 1;
            lag = std::clamp (table->delays[i].load (std::memory_order_relaxed), 0, maxLag);
            invert = table->inverted[i].load (std::memory_order_relaxed) != 0;
            wantedAllpass = { table->allpass[2 * i].load (std::memory_order_relaxed), table->allpass[2 * i + 1].load (std::memory_order_relaxed) };
        }

        auto& l = lags[s];
        const bool silent = s == 0 ? mix.mixFrom >= 1.0 && mix.mixTo >= 1.0 : mix.mixFrom <= 0.0 && mix.mixTo <= 0.0;
        const bool modelChanged = static_cast<std::int64_t> (model) != l.lastModel;
        const bool snap = silent || modelChanged || (mix.levelFrom <= 0.0 && mix.levelTo <= 0.0);
        if (snap)
        {
            snapSlot[s] = true;
            if (lag != l.current || modelChanged || l.rampPos < lagRamp)
            {
                l.target = l.current = l.previous = lag;
                l.rampPos = lagRamp;
            }
        }
        else
        {
            l.target = lag;
            if (l.rampPos >= lagRamp && lag != l.current)
            {
                l.previous = l.current;
                l.current = lag;
                l.rampPos = 0;
            }
        }
        l.lastModel = static_cast<std::int64_t> (model);

        const float gainTarget = invert ? -1.0f : 1.0f;
        GainGlide gain { slotGain[s] };
        std::array<GainGlide, 2> ap { GainGlide { allpass[s][0] }, GainGlide { allpass[s][1] } };
        if (snapAll || snapSlot[s])
        {
            gain.snap (gainTarget);
            ap[0].snap (wantedAllpass[0]);
            ap[1].snap (wantedAllpass[1]);
        }
        gains[s] = gain.step (gainTarget, n, sampleRate);
        coefficients[s] = { ap[0].step (wantedAllpass[0], n, sampleRate), ap[1].step (wantedAllpass[1], n, sampleRate) };
        slotGain[s] = gain.value;
        allpass[s] = { ap[0].value, ap[1].value };
        snapSlot[s] = false;
    }

    const int played = std::min (channels, numChannels);
    for (int c = 0; c < played; ++c)
    {
        float* out = output (c);
        if (mix.parked0)
            std::fill (out, out + n, 0.0f);
        else
            buildSlot (0, c, out, n, gains[0], coefficients[0]);
        if (mix.parked1)
            std::fill (scratch.begin(), scratch.begin() + n, 0.0f);
        else
            buildSlot (1, c, scratch.data(), n, gains[1], coefficients[1]);
        mixSlots (out, scratch.data(), n, mix);
    }
    for (int c = played; c < channels; ++c)
        std::fill (output (c), output (c) + n, 0.0f);

    for (auto& l : lags)
        l.rampPos = std::min (lagRamp, l.rampPos + n);
    for (auto& d : delays)
        d.advance (n);
    for (auto& slot : allpassState)
        for (auto& channel : slot)
            for (auto& pair : channel)
                for (auto& v : pair)
                    if (! std::isfinite (v) || std::abs (v) < 1e-15f)
                        v = 0.0f;
    snapAll = false;
}

void CleanBlend::buildSlot (int slot, int channel, float* out, int n, const GainStep& gain, const std::array<GainStep, 2>& coefficients) noexcept
{
    const auto& l = lags[static_cast<std::size_t> (slot)];
    const auto& ring = rings[static_cast<std::size_t> (channel)];
    const auto mask = static_cast<std::uint64_t> (ringLength - 1);
    const std::uint64_t start = writePos - static_cast<std::uint64_t> (n);
    const auto at = [&] (int k, std::int32_t lag) {
        return ring[static_cast<std::size_t> ((start + static_cast<std::uint64_t> (k) - static_cast<std::uint64_t> (lag)) & mask)];
    };

    const int glide = std::clamp (lagRamp - l.rampPos, 0, n);
    for (int k = 0; k < glide; ++k)
    {
        const float p = at (k, l.previous);
        const float q = at (k, l.current);
        out[k] = p + static_cast<float> (l.rampPos + k + 1) / static_cast<float> (lagRamp) * (q - p);
    }
    for (int k = glide; k < n; ++k)
        out[k] = at (k, l.current);

    if (channel < 2)
        delays[static_cast<std::size_t> (slot)].apply (channel, out, n);
    auto& states = allpassState[static_cast<std::size_t> (slot)][static_cast<std::size_t> (channel)];
    runAllpass (out, n, coefficients[0], states[0]);
    runAllpass (out, n, coefficients[1], states[1]);
    gain.apply (out, n);
}

void CleanBlend::crossover (float* const* channelData, int n) noexcept
{
    const float hz = crossoverHz.load (std::memory_order_relaxed);
    const float a = amount.load (std::memory_order_relaxed);
    if ((hz >= fullBandHz) != fullBand)
    {
        for (auto& f : filters)
            f.clear();
        fullBand = hz >= fullBandHz;
    }

    for (int offset = 0; offset < n;)
    {
        const int length = std::min (n - offset, 64 - cycle);

        float fadeTarget = 1.0f;
        float hzTarget = 1.0f;
        if (a > 0.0f)
        {
            if (hz < fullBandHz && mixFade >= 0.95f)
                hzTarget = hz;
        }
        else
        {
            fadeTarget = smoothedHz <= 1.5f ? 0.0f : mixFade;
        }
        GainGlide fade { mixFade }, dry { dryWeight }, wet { wetWeight }, frequency { smoothedHz };
        const auto fadeStep = fade.step (fadeTarget, length, sampleRate);
        const auto dryStep = dry.step (a, length, sampleRate);
        const auto wetStep = wet.step (1.0f - a, length, sampleRate);
        frequency.step (hzTarget, length, sampleRate);
        mixFade = fade.value;
        dryWeight = dry.value;
        wetWeight = wet.value;
        smoothedHz = frequency.value;
        if (smoothedHz != designedHz)
        {
            designAll (smoothedHz);
            designedHz = smoothedHz;
        }

        crossoverPiece (channelData, offset, length, fadeStep, dryStep, wetStep);
        offset += length;
        cycle += length;
        if (cycle >= 64)
        {
            cycle = 0;
            cleanFilters (true);
        }
    }
    cleanFilters (false);

    if (! (a > 0.0f) && std::abs (mixFade) < 1e-9f && std::abs (dryWeight) < 1e-9f && std::abs (wetWeight - 1.0f) < 1e-9f)
    {
        mixFade = dryWeight = 0.0f;
        wetWeight = 1.0f;
        active = false;
    }
}

void CleanBlend::crossoverPiece (float* const* channelData, int offset, int length, const GainStep& fade, const GainStep& dry,
                                 const GainStep& wet) noexcept
{
    const float inverse = 1.0f / static_cast<float> (length);
    const float fadeSlope = (fade.to - fade.from) * inverse;
    const float drySlope = (dry.to - dry.from) * inverse;
    const float wetSlope = (wet.to - wet.from) * inverse;
    const bool fading = ! (fade.from == 1.0f && fade.to == 1.0f);

    for (int c = 0; c < channels; ++c)
    {
        float* w = channelData[c] + offset;
        const float* clean = output (c) + offset;
        auto& lp1 = filters[0].state[static_cast<std::size_t> (c)];
        auto& lp2 = filters[1].state[static_cast<std::size_t> (c)];
        auto& hp1 = filters[2].state[static_cast<std::size_t> (c)];
        auto& hp2 = filters[3].state[static_cast<std::size_t> (c)];
        double l1a = lp1[0], l1b = lp1[1], l2a = lp2[0], l2b = lp2[1];
        double h1a = hp1[0], h1b = hp1[1], h2a = hp2[0], h2b = hp2[1];

        for (int k = 0; k < length; ++k)
        {
            const auto step = static_cast<float> (k + 1);
            const float wk = w[k];
            const float b = (wet.from + step * wetSlope) * wk + (dry.from + step * drySlope) * clean[k];
            float y = b;
            if (! fullBand)
            {
                const auto low1 = static_cast<float> (svfTick (filters[0], b, l1a, l1b));
                const auto high1 = static_cast<float> (svfTick (filters[2], wk, h1a, h1b));
                y = static_cast<float> (svfTick (filters[1], low1, l2a, l2b) + svfTick (filters[3], high1, h2a, h2b));
            }
            if (fading)
                y = wk + (fade.from + step * fadeSlope) * (y - wk);
            w[k] = y;
        }
        if (! fullBand)
        {
            lp1 = { static_cast<float> (l1a), static_cast<float> (l1b) };
            lp2 = { static_cast<float> (l2a), static_cast<float> (l2b) };
            hp1 = { static_cast<float> (h1a), static_cast<float> (h1b) };
            hp2 = { static_cast<float> (h2a), static_cast<float> (h2b) };
        }
    }
}

void CleanBlend::cleanFilters (bool denormalsToo) noexcept
{
    for (auto& f : filters)
        for (int c = 0; c < channels; ++c)
            cleanPair (f.state[static_cast<std::size_t> (c)], denormalsToo);
}
} // namespace wendmark::rigplayer
