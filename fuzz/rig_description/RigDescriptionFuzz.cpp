// Arbitrary bytes as a "rig.json": the reader must answer accepted, header only or refused
// without throwing, and an accepted rig must hold only what its rules allow. The record
// operations the player and the editors run on a rig are run on every section and control.
#include "capture/RigReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

void exercise (const wendmark::rigplayer::Section& section)
{
    require (! section.name.empty() && section.positions.empty() != section.sections.empty());

    for (const auto& position : section.positions)
    {
        double norm = 0.0, hz = 0.0, q = 0.0;
        if (section.normOf (position.value, norm))
            require (norm >= 0.0 && norm <= 1.0);
        const double offset = section.offsetFromReference (position.norm);
        require (offset >= -1.0 && offset <= 1.0);
        if (section.sweepAt (position.value, hz, q))
            require (std::isfinite (hz) && hz > 0.0 && std::isfinite (q));
    }

    for (const char* setting : { "0", "1", "3", "999999", "x" })
    {
        double hz = 0.0, q = 0.0;
        if (section.sweepAt (setting, hz, q))
            require (std::isfinite (hz) && hz > 0.0);
    }

    for (const auto& band : section.sections)
        require (band.hz > 0.0 && band.q > 0.0 && band.type >= 0 && band.type <= 3);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    bool ok = false;
    const auto rig = wendmark::rigplayer::parseRig (std::string_view (reinterpret_cast<const char*> (data), size), ok);
    if (! ok)
    {
        require (rig.chain.empty());
        return 0;
    }

    require (rig.url.empty() || rig.url.rfind ("https://", 0) == 0);
    for (const auto& unit : rig.chain)
    {
        for (const auto& control : unit.captures.controls)
        {
            require (! control.name.empty() && ! control.values.empty());
            (void) control.defaultValue();
        }
        for (const auto& file : unit.captures.files)
        {
            require (! file.file.empty());
            require (! file.lag_samples || std::abs (*file.lag_samples) <= 48000);
            require (! file.polarity || *file.polarity == 1 || *file.polarity == -1);
            require (! file.epochs || *file.epochs >= 0);
        }
        for (const auto& section : unit.tone)
            exercise (section);
        for (const auto& blend : unit.blend)
            require (! blend.name.empty() && ! blend.positions.empty() && (blend.polarity == 1 || blend.polarity == -1));
    }
    return 0;
}
