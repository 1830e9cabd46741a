// Arbitrary bytes as a tubebase's description text. The scan answers in time linear in the text,
// and a number it gives is one a run of digits and dots reads as: finite and not negative. A crash,
// a sanitizer report, a hang or another answer is a finding.
#include "editions/b/world/QuorFinds.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto radius = kestruneamp::quor::scanPitRadius ({ reinterpret_cast<const char*> (data), size });
    if (radius && (std::isnan (*radius) || *radius < 0.0))
        std::abort();
    return 0;
}
