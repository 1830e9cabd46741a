#include "windscreen/ReadBack.h"

namespace kestruneamp::tallowby
{
juce::Image imageFromReadBack (const std::vector<std::uint8_t>& rgba, int width, int height)
{
    if (width < 1 || height < 1 || rgba.size() < static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4)
        return {};

    juce::Image image (juce::Image::ARGB, width, height, false, juce::NativeImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* in = rgba.data() + static_cast<std::size_t> (height - 1 - y) * static_cast<std::size_t> (width) * 4;
        for (int x = 0; x < width; ++x, in += 4)
            reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->setARGB (255, in[0], in[1], in[2]);
    }
    return image;
}

ReadBackMutex::ReadBackMutex() noexcept
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);
    pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init (&mutex, &attributes);
    pthread_mutexattr_destroy (&attributes);
}

ReadBackMutex::~ReadBackMutex()
{
    pthread_mutex_destroy (&mutex);
}
} // namespace kestruneamp::tallowby
