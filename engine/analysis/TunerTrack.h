#pragma once

#include "TunerRing.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
// Milliseconds from one stamp of the 32-bit monotonic millisecond counter to a later one. The
// difference is taken modulo 2^32, so it stays right when the counter wraps (after 49.7 days) or
// passes the signed limit (after 24.8 days); stamps more than 24.8 days apart are not compared.
inline std::int32_t elapsedMs (std::int32_t now, std::int32_t then) noexcept
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (now) - static_cast<std::uint32_t> (then));
}

// The pitch track's anti-alias filter and decimation: a fourth-order Butterworth low-pass at
// 1,500 Hz as two sections, then every factor-th sample, so the search runs near 12 kHz.
struct TunerDecimator
{
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    double rate = 48000.0; // the sample rate, at least 8,000
    std::int32_t factor = 4;
    std::array<Section, 2> sections {};

    // The decimator for a sample rate (the rate-change set-up).
    static TunerDecimator forRate (double sampleRate) noexcept;
};

// The monophonic pitch track and the note state: the tuner driver snapshots the ring on every
// tick, finds the pitch of the newest samples by their normalised square difference, keeps the
// upper median of the latest pitches and the smoothed cents, and runs the note state machine with
// its mains-hum test over the input level. The processor owns it; the needle display reads
// referenceHz, pitchHz, cents and humMainsHz. Message thread only.
class TunerTrack
{
public:
    static constexpr int maxDecimated = 3072;
    static constexpr int maxLags = maxDecimated / 2 + 1;
    static constexpr int historyCapacity = 5;
    static constexpr int levelHistorySize = 256;

    struct Detection
    {
        float pitch = 0.0f; // Hz; 0 for none
        float clarity = 0.0f;
        double onsetAgoMs = -1.0; // measured from a note's onset this long before the snapshot's end; -1 none
    };

    struct Measurement
    {
        float pitch = 0.0f;  // Hz; 0 for none
        double level = -1.0; // standard deviation of the newest 100 ms; -1 without ring data
        double onsetAgoMs = -1.0;
    };

    struct LevelEntry
    {
        std::int32_t ms = 0;
        float levelDb = 0.0f;
        float pitchHz = 0.0f;
    };

    // The rate-change set-up: the decimator for the rate, the work buffers at their capacities,
    // and the pitch, cents, history, note state and hum cleared. Allocates; nothing after it does.
    void setUp (double sampleRate);

    // Snapshots the ring and measures its pitch and level; no pitch and level -1 before the
    // set-up or the ring's first write.
    Measurement measure (const TunerRing& ring) noexcept;

    // The pitch of the snapshot (the newest 3,072 decimated samples).
    Detection detectPitch() noexcept;

    // One tick's pitch into the history (0 for none): the upper median and the smoothed cents.
    // Once a note has started (its onset lies onsetAgoMs before now, in the tick's snapshot), what
    // was read before the onset is no reading of it, nor is a pitch the mains test calls hum: the
    // history drops such pitches and takes none.
    void pushPitch (float pitch, std::int32_t now, double onsetAgoMs = -1.0) noexcept;

    // The note state machine and the mains-hum test, once per tick with ring data.
    void updateNoteState (std::int32_t now, double level, float pitch) noexcept;
    // The mains-hum test alone (ticks without ring data).
    void updateHumOnly() noexcept;
    // 50 or 60 when the pitch lies within 3.5 cents of 50, 100, 150 or 200 Hz (60, 120, 180 or
    // 240 Hz); 0 otherwise.
    static std::int32_t mainsOf (float pitchHz) noexcept;

    int pitchCount() const noexcept { return historySize; }
    float pitchAt (int index) const noexcept { return pitchHistory[static_cast<std::size_t> (index)].pitch; }
    const LevelEntry& entry (int age) const noexcept; // 0 the newest

    // Settings taken every tick.
    double lowestHz = 40.0;        // the lowest pitch searched
    double floorAmplitude = 0.001; // below this deviation there is no pitch
    float referenceHz = 440.0f;    // the reference in use
    // The mains frequency of the hum the hum search found, 0 for none. The detector takes every
    // harmonic of it up to the 20th for a line: the search confirms only the lines that stand
    // steady through its stretch, and a weak one it leaves out still pulls a partial beside it.
    double humHz = 0.0;

    TunerDecimator decimator;
    double lastRate = 0.0; // 0 before the first set-up

    // What the displays read.
    float pitchHz = 0.0f;        // upper median of the pitch history; 0 for none
    float cents = 0.0f;          // from the nearest equal-tempered note, smoothed
    std::int32_t noteState = 0;  // 0 idle, 1 attack, 2 sustained
    std::int32_t humMainsHz = 0; // 50 or 60 while the sustained tone sits on a mains harmonic

    // The pitch history.
    std::int32_t lastPitchMs = 0;

    // The level history of the note state machine.
    std::int32_t historyCount = 0, historyHead = 0;
    std::int32_t attackMs = 0, idleSinceMs = 0, lastEntryMs = 0;
    float peakLevelDb = -1000.0f; // -1000: none
    std::int32_t peakHoldSinceMs = 0;

private:
    std::vector<float> decimated;
    std::vector<float> nsdf;
    std::vector<double> energy;
    std::array<float, TunerRing::size> snapshot {};
    struct PitchEntry
    {
        float pitch = 0.0f;
        std::int32_t ms = 0; // when it was read
    };
    std::array<PitchEntry, historyCapacity> pitchHistory {};
    int historySize = 0;
    std::array<LevelEntry, levelHistorySize> levelHistory {};

    // Level-history searches of the note state machine.
    const LevelEntry* entryNear (std::int32_t now, std::int32_t ageMs) const noexcept;
    bool levelSpan (std::int32_t now, std::int32_t minAge, std::int32_t maxAge, float& lowest, float& highest) const noexcept;
    bool flatWithin (std::int32_t now, std::int32_t maxAge, float span) const noexcept;
    bool slope (std::int32_t now, std::int32_t window, double& dbPerSecond) const noexcept;
    bool stillSustained (std::int32_t now) const noexcept;
};
} // namespace kestruneamp
