// Arbitrary bytes as a container: decoded with the loader's weight limit and with a small one;
// a decoded container's references are looked up and filled back in, and what decodes must also
// have a direct-build verdict. Refusals are empty results; a crash, a sanitizer report or a hang
// is a finding.
#include "capture/DirectBuild.h"
#include "capture/Vorm.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    for (const std::size_t limit : { vorm::loaderMaxWeights, std::size_t { 64 } })
    {
        const auto decoded = vorm::decode (data, size, limit);
        if (! decoded)
            continue;
        (void) decoded->weightsOf (decoded->document);
        (void) wendmark::nam::detail::directBuildable (decoded->document);
        auto document = decoded->document;
        (void) decoded->refill (document);
    }
    return 0;
}
