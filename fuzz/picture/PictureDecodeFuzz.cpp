// Arbitrary bytes as a picture from a device pack: the WebP decode with its size and animation
// checks before decoding, and the header reader that guards the fallback to the other formats.
// Refusals are invalid images; a crash, a sanitizer report, a hang or an image of a refused size is
// a finding.
#include "kit/ImageFromWebp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto image = kestruneamp::imageFromWebp (data, size);
    if (image.isValid() && (image.getWidth() >= 16384 || image.getHeight() >= 16384 || image.getWidth() < 1))
        std::abort();
    (void) kestruneamp::pictureHeaderSize (data, size);
    return 0;
}
