// Whole sessions through the render chain: a scripted minute of playing under an allocation
// guard, and the audio thread running against the message thread's timer and state calls (run
// under ThreadSanitizer in the sanitizer build).
#include "AllocationCounter.h"
#include "ChainFixture.h"
#include "MessageLoop.h"
#include "cabir/Cabinets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

using namespace kestruneamp;
using namespace kestrune::testing;

namespace
{
// A five-second cabinet: a decaying noise burst.
std::vector<float> longCabinet (double rate)
{
    std::vector<float> response (static_cast<std::size_t> (5.0 * rate));
    std::uint32_t noise = 99;
    for (std::size_t i = 0; i < response.size(); ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double> (noise >> 8) / 16777216.0 - 0.5;
        response[i] = static_cast<float> (white * std::exp (-6.0 * static_cast<double> (i) / rate));
    }
    response[0] = 1.0f;
    return response;
}

void everyBlockOn (AmpProcessor& processor)
{
    for (const char* id : { "delay_present", "reverb_present", "chorus_present", "octave_present", "filter_present", "gate_on",
                            "delay_on", "reverb_on", "comp_on", "cab_on", "limiter_on" })
        setParameter (processor, id, 1.0f);
    setParameter (processor, "octave", 0.5f);
    setParameter (processor, "filter", 0.5f);
    setParameter (processor, "chorus", 0.4f);
    setParameter (processor, "comp", 0.6f);
    setParameter (processor, "delay_mix", 30.0f);
    setParameter (processor, "reverb_mix", 30.0f);

    auto& chain = processor.renderChain();
    auto& published = chain.published();
    published.octaveScope.shown = true;
    published.envelopeView.shown = true;
    published.compHistory.open = true;
    published.chorusView.viewOpen = true;
    chain.wantDelayHistory (true);
    chain.wantReverbHistory (true);
}

void installCabinet (AmpProcessor& processor, const std::vector<float>& response)
{
    auto& cabinet = processor.renderChain().cabinet();
    const std::lock_guard<std::mutex> guard (cabinet.lock);
    cabinet.setResponse (response.data(), static_cast<int> (response.size()), processor.renderChain().preparation().rate);
}
} // namespace

TEST (RenderChainSession, aScriptedMinuteOfPlayingNeverAllocatesOnTheAudioThread)
{
    constexpr double rate = 48000.0;
    auto processor = preparedProcessor (rate, 256);
    everyBlockOn (*processor);
    installCabinet (*processor, longCabinet (rate));

    const auto signal = bassSignal (48000, rate, 0.8f);
    const char* switches[] = { "gate_on", "comp_on", "octave_on", "filter_on", "chorus_on", "preamp_on", "delay_on",
                               "reverb_on", "cab_on", "limiter_on", "chorus_present", "delay_present" };
    const char* knobs[] = { "in_trim", "out_trim", "comp_threshold", "delay_time_ms", "reverb_decay", "octave_tone_hz",
                            "chorus_rate_hz", "cab_mix", "limiter_ceiling", "preamp_eq_lo_db", "gate_threshold" };
    const int sizes[] = { 256, 1000, 64, 1, 333, 17 };

    juce::AudioBuffer<float> stereo (2, 1000), mono (1, 1000), none (0, 512);
    juce::MidiBuffer midi;
    std::int64_t allocations = 0, samples = 0;
    int calls = 0;
    bool finite = true;

    while (samples < static_cast<std::int64_t> (60 * rate))
    {
        const int n = sizes[calls % 6];
        auto& buffer = calls % 53 == 0 ? mono : stereo;
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, signal[static_cast<std::size_t> ((samples + i) % 48000)]);
        {
            ScopedAllocationCounter counter;
            processor->processBlock (buffer, midi);
            if (calls % 97 == 0)
                processor->processBlock (none, midi);
            allocations += counter.count();
        }
        for (int i = 0; i < n; ++i)
            finite = finite && std::isfinite (buffer.getSample (0, i));
        samples += n;
        ++calls;

        // The script, between calls as a host and an editor would do it.
        const auto second = samples / static_cast<std::int64_t> (rate);
        if (calls % 40 == 0)
        {
            auto* knob = processor->parameters().getParameter (knobs[(calls / 40) % 11]);
            knob->setValueNotifyingHost (static_cast<float> ((calls / 40) % 7) / 6.0f);
        }
        if (calls % 300 == 0)
        {
            const auto* id = switches[(calls / 300) % 12];
            setParameter (*processor, id, rawValue (*processor, id) > 0.5f ? 0.0f : 1.0f);
        }
        if (calls % 700 == 0)
        {
            setParameter (*processor, "delay_place", static_cast<float> (second % 2));
            setParameter (*processor, "reverb_place", static_cast<float> ((second / 2) % 2));
            setParameter (*processor, "gate_pos", static_cast<float> ((second / 3) % 2));
            setParameter (*processor, "gate_decay", static_cast<float> ((second / 5) % 2));
            processor->renderChain().setInputMode (static_cast<int> (second % 3));
            processor->renderChain().published().spectrumOrderWanted = 11 + static_cast<int> (second % 4);
            runTimerStep (*processor);
        }
        if (calls % 5000 == 0)
        {
            processor->getBypassParameter()->setValueNotifyingHost (processor->getBypassParameter()->getValue() > 0.5f ? 0.0f : 1.0f);
            setParameter (*processor, "tuner_mute", rawValue (*processor, "tuner_mute") > 0.5f ? 0.0f : 1.0f);
        }
    }

    EXPECT_TRUE (finite);
    if (allocationCountingWorks())
    {
        EXPECT_EQ (allocations, 0);
    }
}

TEST (RenderChainSession, theAudioThreadRunsAgainstTheTimerAndTheStateCalls)
{
    auto processor = std::make_unique<AmpProcessor> (editions::kestruneBass());
    everyBlockOn (*processor);
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    const auto cabinet = longCabinet (48000.0);

    std::atomic<bool> done { false };
    std::atomic<bool> finite { true };
    std::thread audio ([&processor, &done, &finite] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::AudioBuffer<float> none (0, 256);
        juce::MidiBuffer midi;
        const auto signal = bassSignal (256 * 8, 48000.0);
        for (int call = 0; call < 3000; ++call)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, signal.data() + (call % 8) * 256, 256);
            processor->processBlock (buffer, midi);
            if (call % 50 == 0)
                processor->processBlock (none, midi);
            finite = finite && std::isfinite (buffer.getSample (0, 255));
        }
        done = true;
    });

    // The message thread: the 30 Hz timer, state traffic, knobs, a new cabinet and the readers.
    int round = 0;
    juce::MemoryBlock state;
    while (! done)
    {
        pumpMessages (5);
        auto& published = processor->renderChain().published();
        switch (round++ % 6)
        {
            case 0: processor->getStateInformation (state); break;
            case 1: processor->setStateInformation (state.getData(), static_cast<int> (state.getSize())); break;
            case 2: setParameter (*processor, "gate_decay", static_cast<float> (round % 2)); break;
            case 3: installCabinet (*processor, cabinet); break;
            case 4: published.load.resetBreakdown(); break;
            default:
                setParameter (*processor, "octave", static_cast<float> (round % 5) / 5.0f);
                published.spectrumTaps[RenderChain::ampOutTap].ready.store (0);
                break;
        }
        (void) published.meters.inputClipLamp.exchange (false);
        (void) published.meters.sceneInputPeak.exchange (-1.0f);
        (void) published.tunerRing.committedTotal();
        (void) published.load.mean (totalSlot);
        (void) processor->getTailLengthSeconds();
    }
    audio.join();
    EXPECT_TRUE (finite.load());
}

// A player steps through drawn cabinets while a 120 Hz tone plays through the cabinet alone: each
// is previewed (a live render) and then chosen (the final render), as the cabinet block's slots do.
// Each change crossfades within its 50 ms and is steady again after it (the output repeats its
// period), no step from one sample to the next goes far beyond the steady tone's own, and the
// audio thread never allocates.
TEST (RenderChainSession, switchingDrawnCabinetsWhilePlayingCrossfadesWithinFiftyMillisecondsAndNeverAllocates)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256, period = 400; // 120 Hz
    auto processor = preparedProcessor (rate, block, false, true);
    setRaw (*processor, "cab_on", 1.0f);
    setRaw (*processor, "cab_mix", 100.0f);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> out;
    std::int64_t allocations = 0;
    const auto play = [&] {
        for (int i = 0; i < block; ++i)
        {
            const auto x = static_cast<float> (0.25 * std::sin (2.0 * std::numbers::pi * static_cast<double> (out.size() + static_cast<std::size_t> (i)) / period));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        {
            ScopedAllocationCounter counter;
            processor->processBlock (buffer, midi);
            allocations += counter.count();
        }
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    };
    // Plays on, with the message thread's timer steps and deliveries in between, until the
    // condition holds (30 s at most), then half a second more.
    const auto playUntil = [&] (const std::function<bool()>& condition) {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        bool held = false;
        while (! held && juce::Time::getMillisecondCounterHiRes() - start < 30000.0)
        {
            play();
            runTimerStep (*processor);
            drainMessages();
            held = condition();
            juce::Thread::sleep (1);
        }
        for (int i = 0; i < static_cast<int> (rate / 2) / block; ++i)
        {
            play();
            runTimerStep (*processor);
        }
        return held;
    };

    // The edition's default drawn cabinet first, then three others, each previewed and chosen.
    ASSERT_TRUE (playUntil ([&] { return processor->publishedCabIr() != nullptr; }));
    const auto settled = out.size();
    const auto& featured = device::Cabinets::featured (1);
    ASSERT_GE (featured.size(), 10u);
    int changes = 0;
    for (const std::size_t pick : { 3u, 6u, 9u })
        for (const bool live : { true, false })
        {
            processor->requestCabSynth (featured[pick].state, live);
            const auto asked = processor->requestedCabGeneration();
            ASSERT_TRUE (playUntil ([&] { return processor->lastAppliedCabGeneration() >= asked; })) << pick << (live ? " live" : " final");
            ++changes;
        }

    // The steady tone's largest step from one sample to the next, and where the output is not
    // repeating its period (a change under way).
    double largest = 0.0, steadyLargest = 0.0;
    for (std::size_t n = settled + 1; n < out.size(); ++n)
        largest = std::max (largest, static_cast<double> (std::abs (out[n] - out[n - 1])));
    for (std::size_t n = settled - period; n < settled; ++n)
        steadyLargest = std::max (steadyLargest, static_cast<double> (std::abs (out[n] - out[n - 1])));
    std::vector<std::pair<std::size_t, std::size_t>> changing;
    for (std::size_t n = settled; n < out.size(); ++n)
        if (std::abs (out[n] - out[n - period]) > 1e-4f)
        {
            if (! changing.empty() && n - changing.back().second <= period)
                changing.back().second = n;
            else
                changing.push_back ({ n, n });
        }

    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float y) { return std::isfinite (y); }));
    EXPECT_GT (steadyLargest, 0.0);
    EXPECT_LT (largest, 2.0 * steadyLargest) << "a click: a step of " << largest << " against the tone's " << steadyLargest;
    EXPECT_GE (changing.size(), 3u) << "the three cabinets sound different";
    EXPECT_LE (changing.size(), static_cast<std::size_t> (changes));
    for (const auto& [from, to] : changing)
        EXPECT_LE (to - from, static_cast<std::size_t> (rate * 0.05) + period) << "a change from sample " << from;
    if (allocationCountingWorks())
    {
        EXPECT_EQ (allocations, 0);
    }
}
