#pragma once

#include "InputFade.h"
#include "SvfFilter.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The REVERB block: a damped comb-and-allpass network of the classic kind (eight parallel combs
// into four series allpasses per channel, the second channel's lines 23 samples longer), with
// six characters (room size, damping and width per type), a decay that scales the room, a slow
// chorus on the tail of the Modulated type, a pre-delay, a high-pass tone filter and a wet mix.
// It adds its wet signal to the buffers it is given; the dry signal passes untouched.
//
// The processor owns one, prepared while no audio runs and rendered, reset and set on the audio
// thread; the reverb picture owns another on the message thread (ReverbImpulse). prepare is the
// only allocation.
class Reverb
{
public:
    struct Settings
    {
        float roomSize = 0.5f;   // 0 .. 1, comb feedback control
        float damping = 0.5f;    // 0 .. 1
        float wetLevel = 0.33f;  // 0 .. 1
        float dryLevel = 0.4f;   // 0 .. 1
        float width = 1.0f;      // 0 .. 1, stereo width of the wet
        float freezeMode = 0.0f; // frozen at 0.5 or more
    };

    // One character of the `reverb_type` list: "Ambience", "Room", "Hall", "Plate", "Spring",
    // "Modulated".
    struct TypeShape
    {
        float roomSize, damping, width;
    };

    static constexpr std::uint32_t numTypes = 6;
    static constexpr std::uint32_t modulatedType = 5;
    static constexpr int maxBlockSize = 8192;

    // The type's shape; an index past the list has room 0.35, damping 0.5 and width 1.
    static TypeShape typeShape (std::uint32_t type) noexcept;

    // The settings record of a type at a decay: the room grows by a quarter per doubling of the
    // decay (clamped to 0.05 .. 0.98), the wet at 1/3 and no dry.
    static Settings settingsFor (std::uint32_t type, float decay) noexcept;

    Reverb();

    // Preparation: true for 1 or 2 channels and 1,000 .. 768,000 Hz; otherwise the reverb stays
    // unprepared and render does nothing. Chunks are at most 8192 samples.
    bool prepare (int blockSize, int channelCount, double rate);

    // Maps a settings record onto the network's smoothed values (10 ms glides).
    void configure (const Settings& settings) noexcept;

    // Recomputes the tail estimate from type, decay and pre-delay.
    void updateTail() noexcept;

    // Snaps the glides and clears the signal state (nothing to do when already clean).
    void reset() noexcept;

    // Adds the reverb of c (0, 1 or 2) channels to the buffers. With feedInput false the tail
    // rings on while new input fades out within 5 ms; with c = 0 only time passes.
    void render (float* const* channels, int c, int n, bool feedInput) noexcept;

    // What the owners set (the processor's refresh and the picture); each applies the settings
    // rule as the network needs it.
    void applyType (std::uint32_t newType) noexcept;
    void applyDecay (float newDecay) noexcept;
    void setPreDelay (float ms) noexcept;
    void setMix (float newMix) noexcept;
    void setToneFrequency (float hz) noexcept;

    std::uint32_t type() const noexcept { return reverbType; }
    float decay() const noexcept { return decayScale; }
    float preDelay() const noexcept { return preDelayMs; }
    float mix() const noexcept { return wetMix; }
    float toneFrequency() const noexcept { return toneHz; }
    double sampleRate() const noexcept { return rate; }
    bool isPrepared() const noexcept { return prepared; }
    bool isClean() const noexcept { return clean; }
    int blockSize() const noexcept { return maxChunk; }

    // The tail estimate in seconds; any thread (atomic).
    float tailSeconds() const noexcept { return tail.load (std::memory_order_relaxed); }

    // The finished wet signal of the last chunk (audio thread): the spectrum tap after the
    // reverb reads channel 0's.
    const float* wetBuffer (int channel) const noexcept { return wet[channel].data(); }
    int lastChunkLength() const noexcept { return lastChunk; }

    float lfoPhase() const noexcept { return phase; }

private:
    // A value that moves linearly to a new target over a fixed number of readings.
    struct Smoothed
    {
        float current = 0.0f, target = 0.0f, step = 0.0f;
        std::int32_t steps = 441, countdown = 0;

        void setTarget (float newTarget) noexcept;
        void snap (std::int32_t newSteps) noexcept;
        float next() noexcept;
    };

    struct Comb
    {
        std::vector<float> buffer;
        std::size_t index = 0;
        float memory = 0.0f;
    };

    struct Allpass
    {
        std::vector<float> buffer;
        std::size_t index = 0;
    };

    void renderChunk (float* const* channels, int c, int n, bool feedInput) noexcept;
    void fadeInput (float* const* channels, int c, int n, bool feedInput) noexcept;
    void runNetwork (int c, int n) noexcept;
    void modulate (int c, int n) noexcept;
    void delayToneAndMix (int c, int n) noexcept;
    void advanceSilently (int n) noexcept;
    void sizeNetwork (double sampleRate);
    void clearChannel (int channel) noexcept;
    void flushToneStates (bool tinyToo) noexcept;

    Comb combs[2][8];
    Allpass allpasses[2][4];
    Smoothed damping, feedback, dryGain, wetGain1, wetGain2;
    float inputGain = 0.015f;
    double networkRate = 44100.0;
    bool networkReady = false;
    SvfFilter tone;

    std::uint32_t reverbType = 1;
    float wetMix = 0.2f;
    float decayScale = 1.0f;
    std::atomic<float> tail { 0.0f }; // written by the owner's thread, read by the host's
    float preDelayMs = 0.0f;
    float toneHz = 120.0f;
    double rate = 48000.0;

    std::vector<float> work[2];
    std::vector<float> wet[2];
    std::vector<float> preDelayLines[2];
    std::vector<float> modulationLines[2];
    std::vector<float> control[5]; // the chunk's readings of the five smoothed values
    std::vector<float> networkInput;
    bool channelUsed[2] {};

    InputFade fade;
    bool fadePrimed = false;
    bool clean = true;
    bool prepared = false;
    std::int32_t lastChunk = 0;
    std::int32_t preDelayWrite = 0;
    std::int32_t modulationWrite = 0;
    std::int32_t maxChunk = 0;
    std::int32_t channels = 1;
    float phase = 0.0f;
};
} // namespace kestruneamp
