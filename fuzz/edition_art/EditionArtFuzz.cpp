// Arbitrary bytes as an edition art file decoded from memory as the art lookup decodes it: the
// first byte chooses the file's name (".webp", ".WEBP", ".png" or ".jpg"), which chooses the
// decoder, and the rest are the file. A refused file is a null image; a decoded one is ARGB with
// sides of 1 to 16383, and a WebP picture is stored premultiplied (no colour above its alpha).
// Files whose header claims more than 4096 pixels a side are skipped to bound the memory a run
// takes (the decoders allocate the whole picture first), and so are files the other formats'
// decoders would size from past the header (GIF frames, JPEG headers the header reader cannot
// walk).
#include "face/EditionArt.h"
#include "kit/ImageFromWebp.h"

#include <webp/decode.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr int sideBound = 4096;

void require (bool condition)
{
    if (! condition)
        std::abort();
}

bool withinBound (int width, int height)
{
    return width <= sideBound && height <= sideBound;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char* const names[] { "art.webp", "art.WEBP", "art.png", "art.jpg" };
    const juce::String name (names[data[0] % 4]);
    const auto* file = data + 1;
    const auto fileSize = size - 1;

    const auto isWebp = name.endsWithIgnoreCase (".webp");
    if (isWebp)
    {
        int width = 0, height = 0;
        if (WebPGetInfo (file, fileSize, &width, &height) && ! withinBound (width, height))
            return 0;
    }
    else
    {
        const auto header = kestruneamp::pictureHeaderSize (file, fileSize);
        const auto isGif = fileSize >= 3 && file[0] == 'G' && file[1] == 'I' && file[2] == 'F';
        if (! header || isGif || ! withinBound (header->x, header->y))
            return 0;
    }

    const auto image = kestruneamp::face::decodeArt (file, fileSize, name);
    if (! image.isValid())
        return 0;
    require (image.getFormat() == juce::Image::ARGB);
    require (image.getWidth() >= 1 && image.getWidth() <= 16383 && image.getHeight() >= 1 && image.getHeight() <= 16383);
    if (isWebp)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto* p = pixels.getPixelPointer (x, y);
                require (p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]);
            }
    }
    return 0;
}
