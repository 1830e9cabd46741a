// Arbitrary bytes handed to the cabinet's impulse-response reader, as a user's file or an
// embedded one from a saved state would be. The reader either refuses them or decodes channel 0
// of a file within the cabinet's limits, reading nothing outside the bytes and asking for no more
// memory than the file holds.
#include "cabir/ReadIrFromMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto decoded = kestruneamp::decodeIr (data, size);
    if (! decoded)
        return 0;

    if (decoded->samples.empty() || decoded->rate < 8000.0 || decoded->rate > 768000.0
        || static_cast<double> (decoded->samples.size()) > 5.0 * decoded->rate)
        std::abort();
    return 0;
}
