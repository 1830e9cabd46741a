#include "windscreen/Picture.h"

#include <webp/decode.h>

#include <new>

namespace kestruneamp::tallowby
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
} // namespace kestruneamp::tallowby
