#include "editions/c/scene/Picture.h"

#include "face/EditionArt.h"

#include <webp/decode.h>

#include <new>

namespace kestruneamp::fathomel
{
Picture pictureFromWebp (const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    int width = 0, height = 0;
    if (WebPGetInfo (data, size, &width, &height) == 0 || width <= 0 || height <= 0)
        return {};
    Picture picture;
    const auto stride = static_cast<std::size_t> (width) * 4;
    try
    {
        picture.rgba.assign (stride * static_cast<std::size_t> (height), 0);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    if (WebPDecodeRGBAInto (data, size, picture.rgba.data(), picture.rgba.size(), static_cast<int> (stride)) == nullptr)
        return {};
    picture.width = width;
    picture.height = height;
    return picture;
}

PictureSource pictureSource (const char* fileName)
{
    if (! face::hasArt ("MarluneBass", fileName, "FATHOMEL_ART_DIR"))
        return {};
    const auto file = face::artFile ("MarluneBass", fileName, "FATHOMEL_ART_DIR");
    return [file] {
        try
        {
            // Checked again at each read: the file may have been replaced since the source was made.
            juce::MemoryBlock bytes;
            if (! face::isRegularFile (file) || ! file.loadFileAsData (bytes))
                return Picture {};
            return pictureFromWebp (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        }
        catch (const std::bad_alloc&)
        {
            return Picture {};
        }
    };
}
} // namespace kestruneamp::fathomel
