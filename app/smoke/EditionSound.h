#pragma once

#include "processor/AmpProcessor.h"

#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp::firstrun
{
// One edition's default sound as a player meets it on the first run: a processor of the
// edition, prepared for 48 kHz mono bass in blocks of 256, which loads its default device from
// the factory folder and stages its default cabinet in the background. Message thread only; the
// message loop must run between blocks (the processor's timer and its workers' results).
class EditionSound
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 256;

    // Dispatches the message loop for about the given milliseconds.
    using Pump = std::function<void (int milliseconds)>;

    EditionSound (const Product& product, Pump pump);

    // Plays silence until the default device's capture plays and the default cabinet is staged,
    // both for a quarter of a second on end, or until the time-out passes; true when they do.
    bool settle (int timeoutMilliseconds);

    // The selected device (null before the first selection) and whether its capture plays: the
    // wanted models are installed, warmed up and heard at full level.
    const device::DeviceLibrary::Pack* device() const;
    bool captureLive() const;
    // A cabinet response is staged in the chain and published by the selection.
    bool cabinetStaged() const;
    juce::String cabinetName() const { return sound->publishedCabIrName(); }

    // The input played on both channels, block after block without the message loop (the
    // settled sound stays as it is); gives the first output channel.
    std::vector<float> render (const std::vector<float>& input);

    AmpProcessor& processor() noexcept { return *sound; }

private:
    void playBlock (const float* input, float* output);

    std::unique_ptr<AmpProcessor> sound;
    Pump pump;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};
} // namespace kestruneamp::firstrun
