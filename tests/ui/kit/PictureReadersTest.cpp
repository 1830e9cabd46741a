#include "kit/PictureReaders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kestruneamp;

namespace
{
juce::MemoryBlock encoded (juce::ImageFileFormat&& format, const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (picture, out);
    return out.getMemoryBlock();
}

// A picture with a colour ramp, and in the alpha case alpha falling across it.
juce::Image ramp (juce::Image::PixelFormat format)
{
    juce::Image picture (format, 23, 17, true, juce::SoftwareImageType());
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            picture.setPixelAt (x, y, juce::Colour (static_cast<std::uint8_t> (x * 11), static_cast<std::uint8_t> (y * 15), 90, static_cast<std::uint8_t> (255 - x * 10)));
    return picture;
}

void expectSamePixels (const juce::Image& ours, const juce::Image& framework)
{
    ASSERT_TRUE (ours.isValid());
    ASSERT_EQ (ours.getFormat(), framework.getFormat());
    ASSERT_EQ (ours.getBounds(), framework.getBounds());
    for (int y = 0; y < ours.getHeight(); ++y)
        for (int x = 0; x < ours.getWidth(); ++x)
            ASSERT_EQ (ours.getPixelAt (x, y), framework.getPixelAt (x, y)) << x << "," << y;
}
} // namespace

TEST (PictureReaders, soundFilesDecodeAsTheFrameworkDecodesThem)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto png = encoded (juce::PNGImageFormat(), ramp (format));
        expectSamePixels (imageFromPng (png.getData(), png.getSize()), juce::ImageFileFormat::loadFrom (png.getData(), png.getSize()));
    }
    const auto jpeg = encoded (juce::JPEGImageFormat(), ramp (juce::Image::RGB));
    expectSamePixels (imageFromJpeg (jpeg.getData(), jpeg.getSize()), juce::ImageFileFormat::loadFrom (jpeg.getData(), jpeg.getSize()));
}

TEST (PictureReaders, damagedFilesGiveNoImage)
{
    const auto png = encoded (juce::PNGImageFormat(), ramp (juce::Image::ARGB));
    const auto* bytes = static_cast<const std::uint8_t*> (png.getData());
    std::vector<std::uint8_t> corrupt (bytes, bytes + png.getSize());
    corrupt[37] = 0; // the chunk after the header gets a type that is no chunk type
    for (std::size_t size : { std::size_t { 8 }, std::size_t { 33 }, png.getSize() / 2 })
        EXPECT_FALSE (imageFromPng (bytes, size).isValid()) << size;
    EXPECT_FALSE (imageFromPng (corrupt.data(), corrupt.size()).isValid());
    EXPECT_FALSE (imageFromPng (nullptr, 10).isValid());

    const std::vector<std::uint8_t> frameless { 0xff, 0xd8, 0xff, 0xc4, 0x00, 0x03, 0x00, 0xff, 0xda, 0x00, 0x02, 0xff, 0xd9 };
    EXPECT_FALSE (imageFromJpeg (frameless.data(), frameless.size()).isValid());
    EXPECT_FALSE (imageFromJpeg (bytes, png.getSize()).isValid());
}
