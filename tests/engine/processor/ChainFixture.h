#pragma once

// A prepared processor of edition A for the render-chain tests, and the parameter moves they make.

#include "TestProcessors.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace kestrune::testing
{
// Writes the raw value as the audio thread reads it (a normalised round trip can leave 0 dB a
// hair away from 0, which switches an EQ band on).
inline void setRaw (kestruneamp::AmpProcessor& processor, const char* id, float value)
{
    processor.parameters().getRawParameterValue (id)->store (value);
}

// Every block that colours the sound switched off or to zero: the chain is then a pure delay.
inline void makeTransparent (kestruneamp::AmpProcessor& processor)
{
    for (const char* id : { "cab_on", "limiter_on", "gate_on", "comp", "comp_on", "octave", "filter", "chorus", "delay_on",
                            "reverb_on", "delay_mix", "reverb_mix", "bass_hpf_on", "bass_lpf_on", "in_trim", "out_trim",
                            "preamp_eq_lo_db", "preamp_eq_hi_db", "preamp_eq_b1_db", "preamp_on" })
        setRaw (processor, id, 0.0f);
}

// A processor of edition A, stereo (or mono), prepared at the rate and block size as a host does
// it; its timer is stopped so that the test drives the message-thread steps itself.
inline std::unique_ptr<kestruneamp::AmpProcessor> preparedProcessor (double rate, int block, bool mono = false,
                                                                     bool transparent = false)
{
    auto processor = std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::editions::kestruneBass());
    processor->stopTimer();
    if (mono)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        processor->setBusesLayout (layout);
    }
    if (transparent)
        makeTransparent (*processor);
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);
    return processor;
}

// A bass-like test signal: a 55 Hz tone with two overtones and a little noise.
inline std::vector<float> bassSignal (int n, double rate, float level = 0.5f)
{
    std::vector<float> x (static_cast<std::size_t> (n));
    std::uint32_t noise = 12345;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (static_cast<double> (noise >> 8) / 16777216.0 - 0.5) * 0.01;
        x[static_cast<std::size_t> (i)] = static_cast<float> (
            level * (0.6 * std::sin (2 * std::numbers::pi * 55.0 * t) + 0.3 * std::sin (2 * std::numbers::pi * 110.0 * t) + 0.1 * std::sin (2 * std::numbers::pi * 165.0 * t))
            + hiss);
    }
    return x;
}

// Runs a signal through the processor in host blocks of `block` samples on `channels` channels
// (each carrying the signal) and returns the output of every channel.
inline std::vector<std::vector<float>> runThrough (kestruneamp::AmpProcessor& processor, const std::vector<float>& input,
                                                   int block, int channels = 2)
{
    std::vector<std::vector<float>> out (static_cast<std::size_t> (channels), std::vector<float> (input.size()));
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    for (std::size_t offset = 0; offset < input.size(); offset += static_cast<std::size_t> (block))
    {
        const int n = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (block), input.size() - offset));
        buffer.setSize (channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            std::copy_n (input.data() + offset, n, buffer.getWritePointer (c));
        processor.processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            std::copy_n (buffer.getReadPointer (c), n, out[static_cast<std::size_t> (c)].data() + offset);
    }
    return out;
}
} // namespace kestrune::testing
