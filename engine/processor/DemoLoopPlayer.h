#pragma once

#include "DemoLoops.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The demo loop the processor can play into its input in place of the instrument: the loaded
// loop at its own rate, the play position and the play flag. The message thread loads a loop and
// swaps it in under the spin lock; the audio thread only tries that lock, once per block, and
// keeps the live input when it is busy. Owned by the processor.
class DemoLoopPlayer
{
public:
    // Message thread. Loads row index of the table (clamped to its rows, and kept as the loaded
    // row even when the file then cannot be read) from the user's home folder, whole, at the
    // file's own rate (fallbackRate when the file gives none), and rewinds. A missing, unreadable
    // or empty file leaves the previous loop in place. Playing is not changed. Reads WAV and AIFF
    // files, and never more frames than the file's bytes hold, whatever its header claims.
    void load (const DemoLoopTable& table, std::int32_t index, double fallbackRate);
    // Message thread: puts a loop at its own rate in place, under the lock, and rewinds; the old
    // loop is freed after the lock is released.
    void swapIn (juce::AudioBuffer<float> next, double loopSampleRate);
    // Message thread: the row last asked for; -1 before the first load.
    std::int32_t loadedIndex() const noexcept { return index; }

    // The play flag, which the editors exchange; any thread (atomic).
    bool setPlaying (bool play) noexcept { return playing.exchange (play); }
    bool isPlaying() const noexcept { return playing.load(); }
    // The play key and the demo strip's play button, message thread: a playing loop is stopped
    // and rewound to its start together under the lock (the audio thread, which re-reads the flag
    // under the lock, never steps it on after the rewind); a stopped one starts from where it
    // stands. The flag is exchanged; returns whether the loop plays now.
    bool togglePlaying();

    // The play position in samples of the loop; the editors set 0 to rewind before they stop.
    // Message thread, under the lock.
    void setPosition (double samples);
    double position() const;

    // What is loaded, read under the lock: its channels and length, its rate, and the host rate
    // it is stepped through at.
    int numChannels() const;
    int numSamples() const;
    double loopRate() const;
    double hostRate() const;

    // The host's rate, set by the processor's preparation (no audio running); rewinds.
    void prepare (double hostSampleRate);

    // Audio thread: while playing and the lock is free, the loop replaces the block's input on
    // every channel (its last channel repeated) at loop rate / host rate loop samples per host
    // sample, and moves on. True when it wrote the block.
    bool playInto (float* const* channels, int numChannelsToWrite, int n) noexcept;

    // The lock a swap holds; a test holds it to stand for a swap in progress.
    juce::SpinLock& swapLock() noexcept { return lock; }

private:
    mutable juce::SpinLock lock;
    juce::AudioBuffer<float> loop;       // under lock
    double rate = 0.0;                   // the loop's own rate; under lock
    double hostSampleRate = 0.0;         // under lock
    double playPosition = 0.0;           // under lock
    std::atomic<bool> playing { false }; // any thread (atomic)
    std::int32_t index = -1;             // message thread
};
} // namespace kestruneamp
