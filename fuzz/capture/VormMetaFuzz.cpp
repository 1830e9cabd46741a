// Arbitrary bytes as a capture file whose catalog entries the device library reads.
#include "capture/Vorm.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    (void) vorm::isVorm (data, size);
    (void) vorm::readMeta (data, size);
    return 0;
}
