#pragma once

#include "BlockSwitches.h"
#include "EnvelopeFilter.h"

#include <cstdint>

namespace kestruneamp
{
// The envelope-filter parameters as the processor reads them.
struct EnvelopeFilterParameters
{
    bool hasAmount = true;    // the edition has the `filter` parameter
    float amount = 0.5f;      // `filter`, 0 .. 1
    float mode = 0.0f;        // `filter_mode`: 0 "LP", 1 "BP"
    float direction = 0.0f;   // `filter_direction`: 0 "Up", 1 "Down"
    float resonance = 4.0f;   // `filter_resonance`
    float range = 1.0f;       // `filter_range`: 0 Low, 1 Mid, 2 High
    float keepLows = 1.0f;    // `filter_keep_lows`
    float keepHz = 150.0f;    // `filter_keep_hz`
    float releaseMs = 120.0f; // `filter_release_ms`
    bool bassChain = true;    // the edition's chain kind is bass
    BlockSwitches switches;   // `filter_present`, `filter_on`
};

// The settings record the parameters ask for. The amount counts only in the bass chain while
// the block is present and on. Without the `filter` parameter the fallback comes back
// unchanged; with an amount that is not finite, the sensitivity and the mix come from it. The
// editor's envelope curve builds its record with it on the message thread.
EnvelopeFilter::Settings envelopeFilterSettings (const EnvelopeFilterParameters& parameters,
                                                 const EnvelopeFilter::Settings& fallback) noexcept;

// The processor's envelope-filter refresh (audio thread, once per block and once from prepare):
// applies the record only when it differs byte for byte from the last one applied.
class EnvelopeFilterRefresh
{
public:
    // Returns whether the filter is audible (bass chain, present, on and an amount above 0).
    bool apply (EnvelopeFilter& filter, const EnvelopeFilterParameters& parameters) noexcept;

    std::uint32_t changeCount() const noexcept { return changes; }
    const EnvelopeFilter::Settings& lastApplied() const noexcept { return last; }

private:
    EnvelopeFilter::Settings last;
    bool applied = false;
    std::uint32_t changes = 0;
};
} // namespace kestruneamp
