#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <optional>

namespace kestruneamp
{
// Pictures from device packs are outside input: nothing is decoded before its size is known to be
// sane. Sides of 0 or of 16384 and more are refused, and so is every animation; an allocation that
// fails gives no image. Message thread (any thread that owns the bytes; nothing is shared).

// A WebP picture from memory as an ARGB image with premultiplied alpha; an invalid image when the
// data is absent or undecodable, an animation, of a refused size, or the decoder reports an error.
juce::Image imageFromWebp (const void* data, std::size_t size);

// The same picture with the same refusals, decoded to straight colours and premultiplied here with
// rounding: each colour of a pixel whose alpha a is below 255 becomes (c × a + 127) / 255, where
// the decoder's own premultiplied output rounds down (alpha 128 over colour 1 stays 1, not 0).
juce::Image imageFromWebpRounded (const void* data, std::size_t size);

// Width and height read from the header of a PNG, JPEG or GIF file; nothing for another format
// or a header cut short.
std::optional<juce::Point<int>> pictureHeaderSize (const void* data, std::size_t size);

// A picture in a format the framework reads: PNG and JPEG through the guarded readers of
// PictureReaders.h, anything else (GIF) through the framework's decoder.
juce::Image imageFromKnownFormat (const void* data, std::size_t size);

// Any picture a pack may hold: WebP first; otherwise, only when the header names a PNG, JPEG or
// GIF picture of an admitted size, imageFromKnownFormat.
juce::Image imageFromPicture (const void* data, std::size_t size);
} // namespace kestruneamp
