#include "DemoLoopPlayer.h"

#include "SampleFile.h"
#include "platform/Folders.h"

#include <utility>

namespace kestruneamp
{
void DemoLoopPlayer::load (const DemoLoopTable& table, std::int32_t row, double fallbackRate)
{
    index = juce::jlimit (0, table.files.size() - 1, row);

    const auto home = juce::File (juce::String::fromUTF8 (wendmark::platform::home().string().c_str()));
    auto read = readSampleFile (home.getChildFile (table.folder).getChildFile (table.files[index]));
    if (! read.has_value())
        return;
    swapIn (std::move (read->samples), read->rate > 0.0 ? read->rate : fallbackRate);
}

void DemoLoopPlayer::swapIn (juce::AudioBuffer<float> next, double loopSampleRate)
{
    {
        const juce::SpinLock::ScopedLockType guard (lock);
        std::swap (loop, next);
        rate = loopSampleRate;
        playPosition = 0.0;
    }
    // The old loop's memory is freed here, after the lock is released.
}

void DemoLoopPlayer::setPosition (double samples)
{
    const juce::SpinLock::ScopedLockType guard (lock);
    playPosition = samples;
}

bool DemoLoopPlayer::togglePlaying()
{
    // Under the lock, so that the audio thread cannot step a stopping loop on after its rewind:
    // it re-reads the flag once it holds the lock.
    const juce::SpinLock::ScopedLockType guard (lock);
    const bool wasPlaying = playing.exchange (! playing.load());
    if (wasPlaying)
        playPosition = 0.0;
    return ! wasPlaying;
}

double DemoLoopPlayer::position() const
{
    const juce::SpinLock::ScopedLockType guard (lock);
    return playPosition;
}

int DemoLoopPlayer::numChannels() const
{
    const juce::SpinLock::ScopedLockType guard (lock);
    return loop.getNumChannels();
}

int DemoLoopPlayer::numSamples() const
{
    const juce::SpinLock::ScopedLockType guard (lock);
    return loop.getNumSamples();
}

double DemoLoopPlayer::loopRate() const
{
    const juce::SpinLock::ScopedLockType guard (lock);
    return rate;
}

double DemoLoopPlayer::hostRate() const
{
    const juce::SpinLock::ScopedLockType guard (lock);
    return hostSampleRate;
}

void DemoLoopPlayer::prepare (double hostSampleRateToUse)
{
    const juce::SpinLock::ScopedLockType guard (lock);
    hostSampleRate = hostSampleRateToUse;
    playPosition = 0.0;
}

bool DemoLoopPlayer::playInto (float* const* channels, int numChannelsToWrite, int n) noexcept
{
    if (! playing.load (std::memory_order_relaxed) || ! lock.tryEnter())
        return false;

    if (! playing.load (std::memory_order_relaxed)) // stopped (and rewound) before the lock was taken
    {
        lock.exit();
        return false;
    }

    bool wrote = false;
    const int length = loop.getNumSamples();
    const int loopChannels = loop.getNumChannels();
    if (length > 0)
    {
        const double step = hostSampleRate > 0.0 && rate > 0.0 ? rate / hostSampleRate : 1.0;
        double at = playPosition;
        const bool writes = numChannelsToWrite > 0 && loopChannels > 0;
        for (int i = 0; i < n; ++i)
        {
            const int sample = static_cast<int> (at) % length;
            if (writes)
                for (int c = 0; c < numChannelsToWrite; ++c)
                    channels[c][i] = loop.getSample (std::min (c, loopChannels - 1), sample);
            at += step;
            if (at >= length)
                at -= length;
        }
        playPosition = at;
        wrote = writes;
    }
    lock.exit();
    return wrote;
}
} // namespace kestruneamp
