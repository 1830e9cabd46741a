#include "NoiseGate.h"

#include "TimeConstant.h"

#include <cmath>
#include <numbers>
#include <thread>

namespace kestruneamp
{
namespace
{
float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
float flushTiny (float x) noexcept { return std::fabs (x) < 1e-15f ? 0.0f : x; }
} // namespace

bool NoiseGate::prepare (double rate, int channels, int maxBlock, bool enabled)
{
    prepared = false;
    if (channels < 1 || channels > maxChannels)
        return false;

    sampleRate = rate > 1000.0 ? rate : 48000.0;
    maxChannelCount = channels;
    gainBuffer.assign (static_cast<std::size_t> (std::max (maxBlock, 1)), 1.0f);
    // Settings filed meanwhile are taken through the hand-off like the audio thread takes them;
    // a request being written right now stays filed for the first block.
    Settings settings = current;
    takeRequested (settings);
    configure (settings);
    keyIn[0] = keyIn[1] = keyOut[0] = keyOut[1] = 0.0f;
    holdCounter = 0;
    channelsUsed = 0;
    lastBlockLength = 0;
    open = false;
    gain = floorLinear;
    shown.store (floorLinear, std::memory_order_relaxed);
    enable = enabled ? 1.0f : 0.0f;
    applied.store (1.0f + (floorLinear - 1.0f) * enable, std::memory_order_relaxed);
    prepared = true;
    return true;
}

void NoiseGate::configure (const Settings& settings) noexcept
{
    current = settings;
    const double fs = sampleRate;
    envelope = 0.0f;
    detectorMode = 0;

    attackMs = settings.attack;
    releaseMs = settings.release;
    attackCoeff = timeConstantCoefficient (attackMs, fs);
    releaseCoeff = timeConstantCoefficient (releaseMs, fs);
    holdSamples = static_cast<std::int32_t> (std::lround (settings.hold * 0.001 * fs));
    keyCoeff = static_cast<float> (std::exp (-2.0 * std::numbers::pi * std::max (static_cast<double> (settings.keyHighPass), 0.0) / fs));
    floorLinear = static_cast<float> (std::pow (10.0, settings.floor / 20.0));

    const double openSamples = fs * settings.openTime * 0.001;
    const double closeSamples = fs * settings.closeTime * 0.001;
    openStep = static_cast<float> (openSamples > 1.0 ? (1.0 - floorLinear) / openSamples : 1.0 - floorLinear);
    closeFactor = static_cast<float> (closeSamples > 1.0 ? std::pow (static_cast<double> (floorLinear), 1.0 / closeSamples)
                                                         : floorLinear);
    switchStep = static_cast<float> (1.0 / std::max (fs * settings.enableRamp * 0.001, 1.0));
}

void NoiseGate::requestSettings (const Settings& settings) noexcept
{
    for (;;)
    {
        int state = handOff.load (std::memory_order_acquire);
        if ((state == idle || state == filed) && handOff.compare_exchange_weak (state, writing, std::memory_order_acquire))
        {
            requested = settings;
            handOff.store (filed, std::memory_order_release);
            return;
        }
        // The audio thread is copying the previous request (a few dozen bytes): let it finish.
        std::this_thread::yield();
    }
}

bool NoiseGate::takeRequested (Settings& into) noexcept
{
    int state = filed;
    if (handOff.load (std::memory_order_relaxed) != filed
        || ! handOff.compare_exchange_strong (state, reading, std::memory_order_acquire))
        return false;
    into = requested;
    handOff.store (idle, std::memory_order_release);
    return true;
}

void NoiseGate::takeRequestedSettings() noexcept
{
    Settings taken;
    if (takeRequested (taken))
        configure (taken);
}

void NoiseGate::finishBlock() noexcept
{
    const float floorOfEnvelope = detectorMode == 1 ? 1e-30f : 1e-15f;
    if (! std::isfinite (envelope) || std::fabs (envelope) < floorOfEnvelope)
        envelope = 0.0f;
    shown.store (gain, std::memory_order_relaxed);
}

void NoiseGate::process (const float* const* channels, int count, int n, bool on, float thresholdDb) noexcept
{
    if (n <= 0 || count < 0 || ! prepared || count > maxChannelCount || n > static_cast<int> (gainBuffer.size()))
        return;
    if (count > 0 && channels == nullptr)
        return;
    takeRequestedSettings();

    const int ch = std::min (count, 2);
    for (int c = ch; c < channelsUsed && c < 2; ++c)
        keyIn[c] = keyOut[c] = 0.0f;
    channelsUsed = ch;
    lastBlockLength = 0;

    const float threshold = std::isfinite (thresholdDb) ? thresholdDb : -50.0f;
    const auto openThreshold = static_cast<float> (std::pow (10.0, threshold / 20.0));
    const auto closeThreshold = static_cast<float> (std::pow (10.0, (threshold - current.hysteresis) / 20.0));
    const float target = on ? 1.0f : 0.0f;
    const float limit = current.keyLimit;
    const float r = keyCoeff;

    float* out = gainBuffer.data();
    for (int i = 0; i < n; ++i)
    {
        float y[2] = { 0.0f, 0.0f };
        for (int c = 0; c < ch; ++c)
        {
            const float x = std::clamp (finiteOrZero (channels[c][i]), -limit, limit);
            y[c] = finiteOrZero (x - keyIn[c] + r * keyOut[c]);
            keyIn[c] = flushTiny (x);
            keyOut[c] = flushTiny (y[c]);
        }

        float k;
        if (ch < 2)
            k = y[0];
        else if (current.keySum != 0)
            k = std::sqrt ((y[0] * y[0] + y[1] * y[1]) / 2.0f);
        else
            k = std::max ({ std::fabs (y[0]), std::fabs (y[1]), 0.0f });

        const float d = detectorMode == 1 ? k * k : std::fabs (k);
        out[i] = step (d, openThreshold, closeThreshold, target);
    }

    finishBlock();
    lastBlockLength = n;
    applied.store (out[n - 1], std::memory_order_relaxed);
}

void NoiseGate::applyGain (float* const* channels, int count, int n) const noexcept
{
    if (! prepared || channels == nullptr || count <= 0 || count > maxChannelCount || n <= 0 || n > lastBlockLength)
        return;
    for (int c = 0; c < count; ++c)
        for (int i = 0; i < n; ++i)
            channels[c][i] *= gainBuffer[static_cast<std::size_t> (i)];
}

void NoiseGate::advanceSilent (int n, bool on, float thresholdDb) noexcept
{
    if (! prepared)
        return;
    takeRequestedSettings();

    const float threshold = std::isfinite (thresholdDb) ? thresholdDb : -50.0f;
    const auto openThreshold = static_cast<float> (std::pow (10.0, threshold / 20.0));
    const auto closeThreshold = static_cast<float> (std::pow (10.0, (threshold - current.hysteresis) / 20.0));
    const float target = on ? 1.0f : 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float envelopeBefore = envelope, gainBefore = gain, enableBefore = enable;
        const auto holdBefore = holdCounter;
        const bool openBefore = open;
        step (0.0f, openThreshold, closeThreshold, target);
        if (! std::isfinite (envelope))
            break;
        if (envelope == envelopeBefore && gain == gainBefore && enable == enableBefore && holdCounter == holdBefore
            && open == openBefore)
            break;
    }

    finishBlock();
    applied.store ((gain - 1.0f) * enable + 1.0f, std::memory_order_relaxed);
}

bool GateDecaySync::sync (float decayValue, NoiseGate& gate) noexcept
{
    const int choice = std::isfinite (decayValue) ? std::clamp (static_cast<int> (decayValue + 0.5f), 0, 1) : 0;
    if (choice == lastChoice)
        return false;
    lastChoice = choice;
    templateSettings.closeTime = closeTimeMs (choice);
    gate.requestSettings (templateSettings);
    return true;
}
} // namespace kestruneamp
