// Arbitrary bytes as a container to unpack, with the export's text limit and a small one. Text
// that comes out is packed again in every layout, and the bytes themselves are packed as model
// text, so that the writer meets outside text too.
#include "capture/Vorm.h"

#include <cstddef>
#include <cstdint>

namespace
{
void packEveryWay (const void* text, std::size_t size)
{
    vorm::PackOptions options;
    options.meta = { { "year", "1972" }, { "serial", "007" } };
    for (const auto encoding : { vorm::Encoding::Float32, vorm::Encoding::Float16 })
    {
        options.encoding = encoding;
        options.bytePlanes = encoding == vorm::Encoding::Float16;
        (void) vorm::pack (text, size, options);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    for (const std::size_t limit : { vorm::maxUnpackedTextBytes, std::size_t { 256 } })
    {
        const auto text = vorm::unpack (data, size, limit);
        if (! text.empty())
            packEveryWay (text.data(), text.size());
    }
    packEveryWay (data, size);
    return 0;
}
