// Arbitrary bytes as one of the scenes' art pictures. A picture is either empty or whole: its
// sides as the header gives them and exactly four bytes a pixel. A crash, a sanitizer report, a
// hang or a partial picture is a finding. Headers above 4096 x 4096 are skipped so the run's memory
// stays bounded (the decoder itself takes any size the format allows).
#include "windscreen/Picture.h"

#include <webp/decode.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    int width = 0, height = 0;
    if (size > 0 && WebPGetInfo (data, size, &width, &height) != 0 && (width > 4096 || height > 4096))
        return 0;
    const auto picture = kestruneamp::tallowby::pictureFromWebp (data, size);
    if (picture.rgba.empty())
    {
        if (picture.width != 0 || picture.height != 0)
            std::abort();
        return 0;
    }
    if (picture.width != width || picture.height != height
        || picture.rgba.size() != static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4)
        std::abort();
    return 0;
}
