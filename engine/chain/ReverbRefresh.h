#pragma once

namespace kestruneamp
{
class Reverb;

// The reverb parameters as the processor reads them once per block: `reverb_type` (choice
// index), `reverb_mix` (percent), `reverb_decay`, `reverb_predelay` (ms) and `reverb_hpf_hz`.
struct ReverbParameters
{
    float type = 1.0f;
    float mixPercent = 20.0f;
    float decay = 1.0f;
    float preDelayMs = 0.0f;
    float toneHz = 120.0f;
};

// The processor's reverb refresh (audio thread, at the start of every block): touches the
// reverb only where a derived value changed, so a steady knob costs nothing. Values that are
// not finite are ignored. Returns true when the network was given a new settings record.
bool refreshReverb (Reverb& reverb, const ReverbParameters& parameters) noexcept;
} // namespace kestruneamp
