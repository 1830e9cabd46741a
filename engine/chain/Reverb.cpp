#include "Reverb.h"

#include "ElementaryFunctions.h"
#include "FloatTolerance.h"
#include "SvfSection.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
// The classic network's line lengths at 44.1 kHz; the second channel's are 23 samples longer.
constexpr int combTunings[8] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allpassTunings[4] = { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;

// The longest comb loop, whose fall by 60 dB the tail estimate follows.
constexpr double longestLoopSeconds = 1640.0 / 44100.0;

// The tone filter's damping: a Q of 0.7071 written as its reciprocal.
constexpr double toneDamping = 1.4142271248762552;

constexpr Reverb::TypeShape typeShapes[Reverb::numTypes] = {
    { 0.15f, 0.85f, 0.90f }, // Ambience
    { 0.35f, 0.50f, 0.80f }, // Room
    { 0.85f, 0.30f, 1.00f }, // Hall
    { 0.60f, 0.15f, 1.00f }, // Plate
    { 0.25f, 0.70f, 0.45f }, // Spring
    { 0.70f, 0.25f, 1.00f }, // Modulated
};

float flushTiny (float x) noexcept { return std::fabs (x) < 1e-15f ? 0.0f : x; }

float roomSizeFor (std::uint32_t type, float decay) noexcept
{
    const float size = 0.25f * static_cast<float> (fastLog2 (decay)) + Reverb::typeShape (type).roomSize;
    return std::clamp (size, 0.05f, 0.98f);
}

void zero (std::vector<float>& v) noexcept { std::fill (v.begin(), v.end(), 0.0f); }
} // namespace

Reverb::TypeShape Reverb::typeShape (std::uint32_t type) noexcept
{
    return type < numTypes ? typeShapes[type] : TypeShape { 0.35f, 0.5f, 1.0f };
}

Reverb::Settings Reverb::settingsFor (std::uint32_t type, float decay) noexcept
{
    const auto shape = typeShape (type);
    return { roomSizeFor (type, decay), shape.damping, 1.0f / 3.0f, 0.0f, shape.width, 0.0f };
}

void Reverb::Smoothed::setTarget (float newTarget) noexcept
{
    if (nearlyEqual (newTarget, target))
        return;
    target = newTarget;
    if (steps >= 1)
    {
        countdown = steps;
        step = (target - current) / static_cast<float> (steps);
    }
    else
    {
        current = target;
        countdown = 0;
    }
}

void Reverb::Smoothed::snap (std::int32_t newSteps) noexcept
{
    steps = newSteps;
    current = target;
    countdown = 0;
}

float Reverb::Smoothed::next() noexcept
{
    if (countdown == 0)
        return target;
    --countdown;
    current = countdown == 0 ? target : current + step;
    return current;
}

Reverb::Reverb()
{
    tone.rate = 44100.0;
    tone.channels = 2;
    configure (Settings {});
    for (auto* s : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        s->snap (441);
    updateTail();
}

bool Reverb::prepare (int blockSize, int channelCount, double sampleRate)
{
    prepared = false;
    if ((channelCount != 1 && channelCount != 2) || ! (sampleRate >= 1000.0 && sampleRate <= 768000.0))
        return false;

    rate = sampleRate;
    maxChunk = std::clamp (blockSize, 1, maxBlockSize);
    channels = channelCount;
    tone.rate = rate;
    tone.channels = 2;
    tone.clear();
    tone.designHighPass (toneHz, toneDamping);

    const auto settings = settingsFor (reverbType, decayScale);
    updateTail();
    configure (settings);

    sizeNetwork (rate);
    networkRate = rate;
    for (auto* s : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        s->snap (static_cast<std::int32_t> (std::floor (0.01 * rate)));
    networkReady = true;

    const auto block = static_cast<std::size_t> (maxChunk);
    const auto preDelayLength = static_cast<std::size_t> (std::ceil (0.1 * rate)) + 8;
    const auto modulationLength = static_cast<std::size_t> (std::ceil (0.02 * rate)) + 8;
    for (int ch = 0; ch < 2; ++ch)
    {
        work[ch].assign (block, 0.0f);
        wet[ch].assign (block, 0.0f);
        preDelayLines[ch].assign (preDelayLength, 0.0f);
        modulationLines[ch].assign (modulationLength, 0.0f);
        channelUsed[ch] = false;
    }
    for (auto& c : control)
        c.assign (block, 0.0f);
    networkInput.assign (block, 0.0f);
    modulationWrite = 0;
    phase = 0.0f;
    lastChunk = 0;
    preDelayWrite = 0;

    fade.prepare (rate);
    fadePrimed = false;
    clean = true;
    prepared = true;
    return true;
}

void Reverb::sizeNetwork (double sampleRate)
{
    const auto r = static_cast<std::int64_t> (sampleRate);
    const auto length = [r] (int tuning) {
        return static_cast<std::size_t> (std::max<std::int64_t> (1, (tuning * r) / 44100));
    };
    for (int ch = 0; ch < 2; ++ch)
    {
        const int spread = ch * stereoSpread;
        for (int i = 0; i < 8; ++i)
            combs[ch][i] = { std::vector<float> (length (combTunings[i] + spread), 0.0f), 0, 0.0f };
        for (int j = 0; j < 4; ++j)
            allpasses[ch][j] = { std::vector<float> (length (allpassTunings[j] + spread), 0.0f), 0 };
    }
}

void Reverb::configure (const Settings& s) noexcept
{
    const bool frozen = s.freezeMode >= 0.5f;
    dryGain.setTarget (2.0f * s.dryLevel);
    wetGain1.setTarget (1.5f * s.wetLevel * (1.0f + s.width));
    wetGain2.setTarget (1.5f * s.wetLevel * (1.0f - s.width));
    inputGain = frozen ? 0.0f : 0.015f;
    damping.setTarget (frozen ? 0.0f : 0.4f * s.damping);
    feedback.setTarget (frozen ? 1.0f : 0.28f * s.roomSize + 0.7f);
}

void Reverb::updateTail() noexcept
{
    const double loopGain = 0.28 * roomSizeFor (reverbType, decayScale) + 0.7;
    const double seconds = (fastLog2 (0.001) / fastLog2 (loopGain) + 1.0) * longestLoopSeconds + preDelayMs * 0.001;
    tail.store (static_cast<float> (seconds), std::memory_order_relaxed);
}

void Reverb::applyType (std::uint32_t newType) noexcept
{
    reverbType = newType;
    updateTail();
    configure (settingsFor (reverbType, decayScale));
}

void Reverb::applyDecay (float newDecay) noexcept
{
    if (! std::isfinite (newDecay))
        return;
    decayScale = std::clamp (newDecay, 0.5f, 2.0f);
    updateTail();
    configure (settingsFor (reverbType, decayScale));
}

void Reverb::setPreDelay (float ms) noexcept
{
    if (! std::isfinite (ms))
        return;
    preDelayMs = std::clamp (ms, 0.0f, 100.0f);
    updateTail();
}

void Reverb::setMix (float newMix) noexcept
{
    if (std::isfinite (newMix))
        wetMix = std::clamp (newMix, 0.0f, 1.0f);
}

void Reverb::setToneFrequency (float hz) noexcept
{
    if (! std::isfinite (hz))
        return;
    toneHz = hz;
    tone.designHighPass (toneHz, toneDamping);
}

void Reverb::clearChannel (int ch) noexcept
{
    for (auto& comb : combs[ch])
    {
        zero (comb.buffer);
        comb.index = 0;
        comb.memory = 0.0f;
    }
    for (auto& allpass : allpasses[ch])
    {
        zero (allpass.buffer);
        allpass.index = 0;
    }
    tone.s1[ch] = 0.0f;
    tone.s2[ch] = 0.0f;
    zero (preDelayLines[ch]);
    zero (modulationLines[ch]);
    channelUsed[ch] = false;
}

void Reverb::reset() noexcept
{
    for (auto* s : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        s->snap (static_cast<std::int32_t> (std::floor (0.01 * networkRate)));
    fadePrimed = false;
    if (clean)
        return;
    clean = true;
    clearChannel (0);
    clearChannel (1);
    tone.clear();
    preDelayWrite = 0;
    modulationWrite = 0;
    phase = 0.0f;
}

void Reverb::render (float* const* buffers, int c, int n, bool feedInput) noexcept
{
    if (c < 0 || n <= 0 || ! prepared || c > channels || (buffers == nullptr && c >= 1))
        return;

    if (c == 0)
    {
        // A host call without audio: time passes, the tails stay in the lines.
        if (! fadePrimed)
        {
            fade.settle (feedInput);
            fadePrimed = true;
        }
        fade.skip (feedInput, n);
        advanceSilently (n);
        return;
    }

    // Going from stereo to mono silences the right channel's tail once.
    for (int ch = c; ch < std::min (channels, 2); ++ch)
        if (channelUsed[ch])
            clearChannel (ch);

    float* chunk[2] {};
    for (int done = 0; done < n;)
    {
        const int length = std::min (maxChunk, n - done);
        for (int ch = 0; ch < c; ++ch)
            chunk[ch] = buffers[ch] + done;
        renderChunk (chunk, c, length, feedInput);
        done += length;
    }
}

void Reverb::renderChunk (float* const* buffers, int c, int n, bool feedInput) noexcept
{
    clean = false;
    lastChunk = n;
    for (int ch = 0; ch < c; ++ch)
        channelUsed[ch] = true;

    fadeInput (buffers, c, n, feedInput);
    if (networkReady)
        runNetwork (c, n);
    if (reverbType == modulatedType)
        modulate (c, n);
    delayToneAndMix (c, n);
    tone.flushNonFinite();

    float check = 0.0f;
    for (int ch = 0; ch < c; ++ch)
        for (int i = 0; i < n; ++i)
            check += wet[ch][static_cast<std::size_t> (i)] - wet[ch][static_cast<std::size_t> (i)];
    if (! std::isfinite (check))
    {
        // A wet chunk that blew up contributes nothing; the dry signal is left alone.
        reset();
        zero (wet[0]);
        zero (wet[1]);
        return;
    }
    for (int ch = 0; ch < c; ++ch)
    {
        const float* w = wet[ch].data();
        for (int i = 0; i < n; ++i)
            buffers[ch][i] += w[i];
    }
}

void Reverb::fadeInput (float* const* buffers, int c, int n, bool feedInput) noexcept
{
    if (! fadePrimed)
    {
        fade.settle (feedInput);
        fadePrimed = true;
    }
    const int target = fade.target (feedInput);

    if (fade.position != target)
    {
        for (int ch = 0; ch < c; ++ch)
        {
            int position = fade.position;
            float* out = work[ch].data();
            for (int i = 0; i < n; ++i)
            {
                position = InputFade::stepped (position, target);
                out[i] = fade.weigh (buffers[ch][i], position);
            }
        }
        fade.skip (feedInput, n);
        return;
    }

    for (int ch = 0; ch < c; ++ch)
    {
        float* out = work[ch].data();
        for (int i = 0; i < n; ++i)
        {
            const float x = buffers[ch][i];
            out[i] = feedInput && std::isfinite (x) ? x : 0.0f;
        }
    }
}

void Reverb::runNetwork (int c, int n) noexcept
{
    // The five smoothed values move once per sample whatever the signal, so the chunk's
    // readings are taken first and the lines then run one after another over the chunk.
    float* d = control[0].data();
    float* f = control[1].data();
    float* dry = control[2].data();
    float* wet1 = control[3].data();
    float* wet2 = control[4].data();
    for (int i = 0; i < n; ++i)
    {
        d[i] = damping.next();
        f[i] = feedback.next();
        dry[i] = dryGain.next();
        wet1[i] = wetGain1.next();
        wet2[i] = wetGain2.next();
    }

    float* x = networkInput.data();
    for (int i = 0; i < n; ++i)
        x[i] = (c == 1 ? work[0][static_cast<std::size_t> (i)] : work[0][static_cast<std::size_t> (i)] + work[1][static_cast<std::size_t> (i)])
               * inputGain;

    for (int ch = 0; ch < c; ++ch)
    {
        float* out = wet[ch].data(); // the network's output, before the pre-delay stage
        std::fill_n (out, n, 0.0f);
        for (auto& comb : combs[ch])
        {
            float* line = comb.buffer.data();
            const std::size_t length = comb.buffer.size();
            std::size_t index = comb.index;
            float memory = comb.memory;
            for (int i = 0; i < n; ++i)
            {
                const float o = line[index];
                memory = flushTiny (o * (1.0f - d[i]) + memory * d[i]);
                line[index] = flushTiny (memory * f[i] + x[i]);
                if (++index == length)
                    index = 0;
                out[i] += o;
            }
            comb.index = index;
            comb.memory = memory;
        }
        for (auto& allpass : allpasses[ch])
        {
            float* line = allpass.buffer.data();
            const std::size_t length = allpass.buffer.size();
            std::size_t index = allpass.index;
            for (int i = 0; i < n; ++i)
            {
                const float held = line[index];
                const float in = out[i];
                out[i] = held - in;
                line[index] = flushTiny (held * 0.5f + in);
                if (++index == length)
                    index = 0;
            }
            allpass.index = index;
        }
    }

    if (c == 1)
    {
        float* w = work[0].data();
        const float* o = wet[0].data();
        for (int i = 0; i < n; ++i)
            w[i] = dry[i] * w[i] + wet1[i] * o[i];
        return;
    }
    float* left = work[0].data();
    float* right = work[1].data();
    const float* outL = wet[0].data();
    const float* outR = wet[1].data();
    for (int i = 0; i < n; ++i)
    {
        const float l = dry[i] * left[i] + wet1[i] * outL[i] + wet2[i] * outR[i];
        const float r = dry[i] * right[i] + wet1[i] * outR[i] + wet2[i] * outL[i];
        left[i] = l;
        right[i] = r;
    }
}

void Reverb::modulate (int c, int n) noexcept
{
    // 12 ms +- 3 ms at 0.45 Hz; the right channel a quarter cycle later.
    const auto increment = static_cast<float> (0.45 / rate);
    const auto centre = static_cast<float> (0.012 * rate);
    const auto depth = static_cast<float> (0.003 * rate);
    constexpr float twoPi = 6.2831855f;
    const auto length = static_cast<std::int32_t> (modulationLines[0].size());

    for (int i = 0; i < n; ++i)
    {
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
        for (int ch = 0; ch < c; ++ch)
        {
            float* line = modulationLines[ch].data();
            float& sample = work[ch][static_cast<std::size_t> (i)];
            line[modulationWrite] = sample;
            const double sine = fastSin (static_cast<double> (twoPi) * static_cast<double> (phase + 0.25f * static_cast<float> (ch)));
            double position = modulationWrite - (sine * depth + centre);
            while (position < 0.0)
                position += length;
            const auto index = static_cast<std::int32_t> (position);
            const auto frac = static_cast<float> (position - index);
            sample = (1.0f - frac) * line[index] + frac * line[(index + 1) % length];
        }
        if (++modulationWrite == length)
            modulationWrite = 0;
    }
}

void Reverb::delayToneAndMix (int c, int n) noexcept
{
    const auto length = static_cast<std::int32_t> (preDelayLines[0].size());
    const auto delay = std::min (length - 1, static_cast<std::int32_t> (preDelayMs * 0.001 * rate));
    for (int i = 0; i < n; ++i)
    {
        const std::int32_t read = (preDelayWrite + length - delay) % length;
        for (int ch = 0; ch < c; ++ch)
        {
            float* line = preDelayLines[ch].data();
            line[preDelayWrite] = work[ch][static_cast<std::size_t> (i)];
            const float x = line[read];
            wet[ch][static_cast<std::size_t> (i)] = static_cast<float> (tone.step (ch, x)) * wetMix;
        }
        if (++preDelayWrite == length)
            preDelayWrite = 0;
        tone.flushCounter = (tone.flushCounter + 1) & 63;
        if (tone.flushCounter == 0)
            flushToneStates (true);
    }
}

void Reverb::flushToneStates (bool tinyToo) noexcept
{
    for (int ch = 0; ch < tone.channels; ++ch)
        flushStatePair (tone.s1[ch], tone.s2[ch], tinyToo);
}

void Reverb::advanceSilently (int n) noexcept
{
    for (auto* s : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        for (int k = 0; k < n && s->countdown > 0; ++k)
            s->next();
    if (reverbType == modulatedType)
    {
        const auto increment = static_cast<float> (0.45 / rate);
        for (int k = 0; k < n; ++k)
        {
            phase += increment;
            if (phase >= 1.0f)
                phase -= 1.0f;
        }
        const auto length = static_cast<std::int32_t> (modulationLines[0].size());
        modulationWrite = static_cast<std::int32_t> ((modulationWrite + static_cast<std::int64_t> (n)) % length);
    }
    const auto length = static_cast<std::int32_t> (preDelayLines[0].size());
    preDelayWrite = static_cast<std::int32_t> ((preDelayWrite + static_cast<std::int64_t> (n)) % length);
    tone.flushCounter = (tone.flushCounter + n % 64) % 64;
    clean = false;
    lastChunk = 0;
}
} // namespace kestruneamp
