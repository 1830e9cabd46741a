#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// PNG and JPEG pictures decoded by the system's libpng and libjpeg, as the framework's readers
// decode them (the same conversions, the same image formats), but with the libraries' errors
// caught: the framework's readers over the system libraries return from the libraries' error
// handlers, which neither library allows, and a damaged file then crashes the process. Any thread
// that owns the bytes; nothing is shared.
namespace kestruneamp
{
// A PNG picture: ARGB with premultiplied alpha when it has an alpha channel or a transparent
// colour, else RGB; an invalid image for a damaged or truncated file or when the pixels cannot be
// allocated.
juce::Image imageFromPng (const void* data, std::size_t size);

// A JPEG picture as RGB; an invalid image for a damaged file, a colour space that cannot become
// RGB, or when the pixels cannot be allocated. A file cut short decodes as far as it goes.
juce::Image imageFromJpeg (const void* data, std::size_t size);
} // namespace kestruneamp
