#pragma once

#include "AllocationCounter.h"
#include "BlockingCallCounter.h"
#include "EngineFixture.h"
#include "MessageLoop.h"

#include "processor/Editions.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

// Channel switches as a player hears them: the console editions' line-ups over devices made of
// small neural captures, a continuous tone played through the processor block by block with the
// 30 Hz timer's steps and the message loop in between, and what the output's short-term level and
// its sample steps did around every switch.
namespace kestrune::testing
{
// The devices a line-up plays, made of WaveNet and LSTM captures in turns: one capture per device,
// or one per value of the control its channels name, all at the one gain position.
inline std::vector<TestDevice> networkDevicesFor (const kestruneamp::channels::Lineup& lineup)
{
    auto devices = channels::devicesFor (lineup);
    for (std::size_t d = 0; d < devices.size(); ++d)
    {
        auto& device = devices[d];
        device.networks = d % 2 == 0 ? "wavenet,lstm" : "lstm,wavenet";
        device.gainValues = { "0" };
        device.files = nlohmann::json::array();
        if (device.controls.empty())
        {
            device.files.push_back ({ { "file", "a.nam" }, { "settings", { { "Gain", "0" } } } });
            continue;
        }
        const auto& control = device.controls[0];
        for (const auto& value : control["values"])
            device.files.push_back ({ { "file", value.get<std::string>() + ".nam" },
                                      { "settings", { { "Gain", "0" }, { control["name"].get<std::string>(), value } } } });
    }
    return devices;
}

// A channel's sound once it has settled: its level, its largest step from one sample to the next
// and its largest excursion.
struct SteadySound
{
    double rms = 0.0;
    double largestStep = 0.0;
    double peak = 0.0;
};

// Edition A's devices for a session: three of small networks in turns, chosen by name.
inline std::vector<TestDevice> networkDevices()
{
    std::vector<TestDevice> devices;
    for (const char* name : { "one", "two", "three" })
    {
        TestDevice device { .folder = name, .rigId = name, .tone = nlohmann::json::array() };
        device.networks = devices.size() == 1 ? "lstm" : "wavenet";
        device.gainValues = { "0" };
        device.files = nlohmann::json::array ({ { { "file", "a.nam" }, { "settings", { { "Gain", "0" } } } } });
        devices.push_back (device);
    }
    return devices;
}

// A processor playing a continuous tone of 55 and 110 Hz at 48 kHz in blocks of 200 samples;
// every 1,600 samples (30 Hz) the timer's steps run and the message loop delivers what the capture
// worker finished. Its "channels" are a console edition's channels over networkDevicesFor, switched
// as the console's keys do, or edition A's devices (networkDevices), chosen by the device
// parameter as the editor's menu and MIDI do. Keeps the output's first channel and when each
// switch was asked for, and counts what the audio thread allocated or waited on.
class SwitchSession
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int block = 200;
    static constexpr int blocksPerTick = 8;

    explicit SwitchSession (const EngineEdition& edition)
        : console (std::make_unique<ConsoleProcessor> (edition.product(), networkDevicesFor (edition.lineup()))), amp (**console)
    {
        for (const auto& channel : console->lineup().channels)
            names.push_back (channel.device);
        start();
    }

    explicit SwitchSession (const kestruneamp::Product& product)
        : quick (std::make_unique<ScopedQuickCabinets>()), written (std::make_unique<ScopedDevices> (product.name, networkDevices())),
          plain (std::make_unique<kestruneamp::AmpProcessor> (product)), amp (*plain)
    {
        plain->stopTimer();
        for (const auto& device : networkDevices())
            names.push_back (device.folder);
        start();
    }

    kestruneamp::AmpProcessor& processor() { return amp; }
    int channelCount() const { return static_cast<int> (names.size()); }
    // The device a channel plays.
    const juce::String& deviceOf (int channel) const { return names[static_cast<std::size_t> (channel)]; }

    // The channel now chosen.
    int active()
    {
        if (console != nullptr)
            return console->active();
        return static_cast<int> (std::find (names.begin(), names.end(), amp.capturedBlock().selectedId()) - names.begin());
    }

    // Asks for a channel.
    void switchTo (int channel)
    {
        switches.emplace_back (output.size(), channel);
        if (console != nullptr)
        {
            console->engine().selectChannel (channel);
            return;
        }
        const auto& devices = amp.capturedBlock().devices();
        for (int i = 0; i < devices.size(); ++i)
            if (devices.getReference (i).displayName() == deviceOf (channel))
            {
                auto* parameter = amp.parameters().getParameter ("preamp_device");
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (i)));
            }
    }

    // One timer tick of sound: its blocks, then the timer's steps and the message loop. With
    // waitForLoads the capture load the tick started is waited for, so that the session runs
    // ahead of no load; without, whatever is loading keeps loading into the next ticks.
    void tick (bool waitForLoads = true)
    {
        for (int b = 0; b < blocksPerTick; ++b)
        {
            for (int i = 0; i < block; ++i, ++sample)
            {
                const double t = static_cast<double> (sample) / rate;
                const auto x = static_cast<float> (0.25 * std::sin (2.0 * std::numbers::pi * 55.0 * t)
                                                   + 0.15 * std::sin (2.0 * std::numbers::pi * 110.0 * t + 0.4));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            {
                ScopedAllocationCounter allocationCounter;
                ScopedBlockingCallCounter blockingCounter;
                amp.processBlock (buffer, midi);
                allocations += allocationCounter.count();
                blockingCalls += blockingCounter.count();
            }
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
        const auto& captured = amp.capturedBlock();
        if (! captured.switching() && ! switches.empty() && captured.selectedId() == deviceOf (switches.back().second))
            settledSince.push_back (output.size());
        runTimerStep (amp);
        if (waitForLoads)
            runMessagesUntil ([this] { return ! amp.capturedBlock().player().loadInFlight(); }, 5000);
        drainMessages();
    }

    void play (double seconds, bool waitForLoads = true)
    {
        const auto ticks = static_cast<int> (std::ceil (seconds * rate / (block * blocksPerTick)));
        for (int t = 0; t < ticks; ++t)
            tick (waitForLoads);
    }

    // count switches, each to the channel after the current one, seconds apart; with whileLoading
    // every fourth is followed two ticks later by another, while the first still loads. Then a
    // second more, for the last one to come in.
    void switchInTurns (int count, double seconds, bool whileLoading)
    {
        for (int n = 0; n < count; ++n)
        {
            switchTo ((active() + 1) % channelCount());
            if (whileLoading && n % 4 == 0)
            {
                tick (false);
                tick (false);
                switchTo ((active() + 1) % channelCount());
            }
            play (seconds);
        }
        play (1.0);
    }

    // The settled sound of every channel, measured in turns from the last channel down, so that
    // the session ends on the first.
    std::vector<SteadySound> steadyChannels()
    {
        std::vector<SteadySound> sounds (static_cast<std::size_t> (channelCount()));
        for (int c = channelCount() - 1; c >= 0; --c)
            sounds[static_cast<std::size_t> (c)] = steady (c);
        return sounds;
    }

    // Switches to the channel, lets it settle for a second and a half and measures half a second
    // of it.
    SteadySound steady (int channel)
    {
        if (active() != channel)
            switchTo (channel);
        play (1.5);
        const std::size_t from = output.size();
        play (0.5);
        SteadySound sound;
        double squares = 0.0;
        for (std::size_t i = from; i < output.size(); ++i)
        {
            squares += static_cast<double> (output[i]) * output[i];
            sound.largestStep = std::max (sound.largestStep, static_cast<double> (std::abs (output[i] - output[i - 1])));
            sound.peak = std::max (sound.peak, static_cast<double> (std::abs (output[i])));
        }
        sound.rms = std::sqrt (squares / static_cast<double> (output.size() - from));
        return sound;
    }

    // How long each switch from the first given on took to take over (the first tick that ends
    // with its channel's device selected and no successor coming in or fading), in seconds; a
    // switch another followed first counts as none.
    std::vector<double> takeovers (std::size_t from) const
    {
        std::vector<double> seconds;
        for (std::size_t k = 0; k < switches.size(); ++k)
        {
            const auto asked = switches[k].first;
            const auto next = k + 1 < switches.size() ? switches[k + 1].first : output.size();
            const auto done = std::upper_bound (settledSince.begin(), settledSince.end(), asked);
            if (asked >= from && done != settledSince.end() && *done <= next)
                seconds.push_back (static_cast<double> (*done - asked) / rate);
        }
        return seconds;
    }

    std::vector<float> output;
    std::vector<std::pair<std::size_t, int>> switches; // output sample, channel asked for
    std::vector<std::size_t> settledSince;             // ends of the ticks with the last switch taken over
    long allocations = 0;
    long blockingCalls = 0;

private:
    void start()
    {
        amp.prepareToPlay (rate, block);
        drainMessages();
    }

    std::unique_ptr<ConsoleProcessor> console;
    std::unique_ptr<ScopedQuickCabinets> quick;
    std::unique_ptr<ScopedDevices> written;
    std::unique_ptr<kestruneamp::AmpProcessor> plain;
    kestruneamp::AmpProcessor& amp;
    std::vector<juce::String> names;
    juce::AudioBuffer<float> buffer { 2, block };
    juce::MidiBuffer midi;
    long sample = 0;
};

// Every edition's switching session, by the edition's letter: the console editions by their
// channels, edition A by its devices.
inline std::vector<std::pair<std::string, std::function<std::unique_ptr<SwitchSession>()>>> switchingEditions()
{
    std::vector<std::pair<std::string, std::function<std::unique_ptr<SwitchSession>()>>> editions;
    for (const auto& edition : engineEditions())
        editions.emplace_back (edition.label, [edition] { return std::make_unique<SwitchSession> (edition); });
    editions.emplace_back ("A", [] { return std::make_unique<SwitchSession> (kestruneamp::editions::kestruneBass()); });
    return editions;
}

// What the output did from a sample on, against the settled sounds of the channels in play
// (the channel playing a second before, and every channel asked for since: a capture that warms
// up for half a second comes in that late): the short-term
// level (10 ms RMS, every millisecond) at its lowest against the lower of their levels, and the
// largest sample step against the largest a settled channel takes plus what an equal-power
// crossfade between two of them adds.
struct SwitchHearing
{
    double worstLevelDb = 0.0;   // the lowest 10 ms level against the lower steady level, dB
    double worstLevelAt = 0.0;   // seconds after the first switch judged
    double deepestDb = 0.0;      // the lowest 10 ms level itself, dB
    double gapMs = 0.0;          // the longest run of 10 ms levels more than 6 dB under, ms
    double worstStepRatio = 0.0; // the largest step against what it may be
    double worstStepAt = 0.0;    // seconds after the first switch judged

    static SwitchHearing of (const SwitchSession& session, const std::vector<SteadySound>& steady, std::size_t from, int crossfadeSamples)
    {
        constexpr int window = 480, hop = 48;
        const auto inPlay = [&] (std::size_t at) {
            std::vector<int> channels;
            const auto back = at > 48000 ? at - 48000 : 0;
            int before = -1;
            for (const auto& [when, channel] : session.switches)
            {
                if (when <= back)
                    before = channel;
                else if (when <= at + window)
                    channels.push_back (channel);
            }
            if (before >= 0)
                channels.push_back (before);
            return channels;
        };

        SwitchHearing hearing;
        hearing.worstLevelDb = 1.0e9;
        hearing.deepestDb = 1.0e9;
        const auto& out = session.output;
        double gap = 0.0;
        for (std::size_t at = from; at + window <= out.size(); at += hop)
        {
            double squares = 0.0;
            for (std::size_t i = at; i < at + window; ++i)
                squares += static_cast<double> (out[i]) * out[i];
            const double level = 10.0 * std::log10 (squares / window + 1.0e-30);
            double lowest = 1.0e9;
            for (const int c : inPlay (at))
                lowest = std::min (lowest, 20.0 * std::log10 (steady[static_cast<std::size_t> (c)].rms));
            const double margin = level - lowest;
            if (margin < hearing.worstLevelDb)
            {
                hearing.worstLevelDb = margin;
                hearing.worstLevelAt = static_cast<double> (at - from) / SwitchSession::rate;
            }
            hearing.deepestDb = std::min (hearing.deepestDb, level);
            gap = margin < -6.0 ? gap + 1.0 : 0.0;
            hearing.gapMs = std::max (hearing.gapMs, gap);
        }
        for (std::size_t i = std::max<std::size_t> (from, 1); i < out.size(); ++i)
        {
            const auto channels = inPlay (i);
            double step = 0.0, peaks = 0.0, peak = 0.0;
            for (const int c : channels)
            {
                const auto& s = steady[static_cast<std::size_t> (c)];
                step = std::max (step, s.largestStep);
                peaks = std::max (peaks, peak + s.peak);
                peak = std::max (peak, s.peak);
            }
            // Two signals mixed at cos and sin: their steps add up to sqrt 2 of the larger; the
            // gains' own turn adds pi / 2 over the crossfade's length of both excursions.
            const double allowed = std::sqrt (2.0) * step + std::numbers::pi / 2.0 / crossfadeSamples * std::max (peaks, peak);
            const double ratio = std::abs (out[i] - out[i - 1]) / allowed;
            if (ratio > hearing.worstStepRatio)
            {
                hearing.worstStepRatio = ratio;
                hearing.worstStepAt = static_cast<double> (i - from) / SwitchSession::rate;
            }
        }
        return hearing;
    }
};
} // namespace kestrune::testing
