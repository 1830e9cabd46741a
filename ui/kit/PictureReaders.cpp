#include "PictureReaders.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace kestruneamp
{
namespace
{
// The decoded rows, four bytes (PNG: red, green, blue, alpha) or three (JPEG: red, green, blue) a
// pixel, filled between a library's setjmp and its end.
struct Pixels
{
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t*> rows;
    int width = 0, height = 0;

    // False when the rows cannot be allocated.
    bool allocate (int w, int h, int bytesPerPixel) noexcept
    {
        try
        {
            const auto stride = static_cast<std::size_t> (w) * static_cast<std::size_t> (bytesPerPixel);
            bytes.resize (stride * static_cast<std::size_t> (h));
            rows.resize (static_cast<std::size_t> (h));
            for (std::size_t y = 0; y < rows.size(); ++y)
                rows[y] = bytes.data() + stride * y;
        }
        catch (const std::exception&)
        {
            return false;
        }
        width = w;
        height = h;
        return true;
    }
};

// The image of the decoded rows, or an invalid image when its pixels cannot be allocated.
juce::Image imageOf (const Pixels& pixels, bool withAlpha)
{
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, pixels.width, pixels.height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    if (out.data == nullptr)
        return {};
    const auto stride = pixels.height > 0 ? pixels.bytes.size() / static_cast<std::size_t> (pixels.height) : 0;
    const auto perPixel = pixels.width > 0 ? stride / static_cast<std::size_t> (pixels.width) : 0;
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* src = pixels.rows[static_cast<std::size_t> (y)];
        auto* dest = out.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x, src += perPixel, dest += out.pixelStride)
        {
            if (withAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
                pixel->setARGB (src[3], src[0], src[1], src[2]);
                pixel->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, src[0], src[1], src[2]);
            }
        }
    }
    return image;
}

//==============================================================================
struct PngSource
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0, at = 0;
};

void pngRead (png_structp png, png_bytep out, png_size_t length)
{
    auto& source = *static_cast<PngSource*> (png_get_io_ptr (png));
    if (length > source.size - source.at)
        png_error (png, "the file ends early");
    std::memcpy (out, source.data + source.at, length);
    source.at += length;
}

[[noreturn]] void pngFail (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void pngIgnore (png_structp, png_const_charp) {}

// Decodes into pixels as the framework's reader converts: 8 bits a channel, palettes, grey and
// low bit depths expanded to red, green and blue, a transparent colour to alpha, and an opaque
// alpha added where the file has none. False on any error of the library. Nothing with a destructor
// lives in this frame, which the library's error jumps back into.
bool readPng (png_structp png, png_infop info, PngSource& source, Pixels& pixels, bool& withAlpha)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_read_fn (png, &source, pngRead);
    png_read_info (png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (bitDepth == 16)
        png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
        png_set_expand (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
    const auto transparentColour = png_get_valid (png, info, PNG_INFO_tRNS) != 0;
    if (transparentColour)
        png_set_expand (png);
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    withAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;

    if (! pixels.allocate (static_cast<int> (width), static_cast<int> (height), 4))
        return false;
    png_read_image (png, pixels.rows.data());
    png_read_end (png, nullptr);
    return true;
}

//==============================================================================
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFail (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

void jpegIgnore (j_common_ptr) {}

// Decodes into pixels as red, green and blue. False on any error of the library. Nothing with a
// destructor lives in this frame, which the library's error jumps back into.
bool readJpeg (jpeg_decompress_struct& decoder, JpegErrors& errors, const void* data, std::size_t size, Pixels& pixels)
{
    if (setjmp (errors.jump) != 0)
        return false;

    jpeg_mem_src (&decoder, static_cast<const unsigned char*> (data), static_cast<unsigned long> (size));
    jpeg_read_header (&decoder, TRUE);
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress (&decoder);
    if (decoder.output_components != 3
        || ! pixels.allocate (static_cast<int> (decoder.output_width), static_cast<int> (decoder.output_height), 3))
        return false;
    while (decoder.output_scanline < decoder.output_height)
        if (jpeg_read_scanlines (&decoder, &pixels.rows[decoder.output_scanline], decoder.output_height - decoder.output_scanline) == 0)
            return false;
    jpeg_finish_decompress (&decoder);
    return true;
}
} // namespace

juce::Image imageFromPng (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngIgnore);
    if (png == nullptr)
        return {};
    auto* info = png_create_info_struct (png);
    PngSource source { static_cast<const std::uint8_t*> (data), size, 0 };
    Pixels pixels;
    bool withAlpha = false;
    const auto read = info != nullptr && readPng (png, info, source, pixels, withAlpha);
    png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    return read ? imageOf (pixels, withAlpha) : juce::Image();
}

juce::Image imageFromJpeg (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    jpeg_decompress_struct decoder;
    JpegErrors errors;
    decoder.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.output_message = jpegIgnore;
    jpeg_create_decompress (&decoder);
    Pixels pixels;
    const auto read = readJpeg (decoder, errors, data, size, pixels);
    jpeg_destroy_decompress (&decoder);
    return read ? imageOf (pixels, false) : juce::Image();
}
} // namespace kestruneamp
