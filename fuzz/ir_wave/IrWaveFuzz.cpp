// Arbitrary bytes handed to the wave view's decode, as a user's file or one embedded in a preset
// or a host's state would be. The decode either refuses them or gives one peak per frame it read:
// at least one, never more than 20 seconds at the file's rate, each a finite magnitude (a
// floating-point file may hold any value, so only NaN is a finding), with a positive rate and at
// least one channel. A crash, a sanitizer report, a hang or a large allocation is a finding.
#include "cabir/IrWave.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto wave = kestruneamp::decodeIrWave (data, size);
    if (! wave)
        return 0;

    if (wave->peaks.empty() || ! (wave->rate > 0.0) || wave->channels < 1
        || static_cast<double> (wave->peaks.size()) > kestruneamp::IrWave::longestSeconds * wave->rate + 1.0 || wave->peaks.size() > size)
        std::abort();
    for (const float peak : wave->peaks)
        if (std::isnan (peak) || peak < 0.0f)
            std::abort();
    return 0;
}
