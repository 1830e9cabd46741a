#pragma once

#include <juce_graphics/juce_graphics.h>

#include <pthread.h>

#include <cstdint>
#include <vector>

namespace kestruneamp::tallowby
{
// An opaque image from a GL read-back: tightly packed RGBA8 rows, bottom row first. Pixel (x, y)
// takes red, green and blue from row height - 1 - y; the read-back alpha is ignored. A null image
// when a side is below 1 or the bytes are too few.
juce::Image imageFromReadBack (const std::vector<std::uint8_t>& rgba, int width, int height);

// A recursive mutex with priority inheritance: the GL thread that fills the read-back buffer is
// never held up behind a message thread that was preempted while converting it.
class ReadBackMutex
{
public:
    ReadBackMutex() noexcept;
    ~ReadBackMutex();
    ReadBackMutex (const ReadBackMutex&) = delete;
    ReadBackMutex& operator= (const ReadBackMutex&) = delete;

    void lock() noexcept { pthread_mutex_lock (&mutex); }
    void unlock() noexcept { pthread_mutex_unlock (&mutex); }

private:
    pthread_mutex_t mutex;
};
} // namespace kestruneamp::tallowby
