#include "ReverbRefresh.h"

#include "Rounding.h"
#include "FloatTolerance.h"
#include "Reverb.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
bool refreshReverb (Reverb& reverb, const ReverbParameters& p) noexcept
{
    bool reconfigured = false;
    if (std::isfinite (p.type))
    {
        const auto type = static_cast<std::uint32_t> (choiceIndex (p.type, static_cast<int> (Reverb::numTypes) - 1));
        if (type != reverb.type())
        {
            reverb.applyType (type);
            reconfigured = true;
        }
    }
    if (std::isfinite (p.mixPercent))
        reverb.setMix (std::clamp (p.mixPercent / 100.0f, 0.0f, 1.0f));
    if (std::isfinite (p.decay))
    {
        const float decay = std::clamp (p.decay, 0.5f, 2.0f);
        if (settingDiffers (reverb.decay(), decay))
        {
            reverb.applyDecay (decay);
            reconfigured = true;
        }
    }
    if (std::isfinite (p.preDelayMs))
    {
        const float preDelay = std::clamp (p.preDelayMs, 0.0f, 100.0f);
        if (settingDiffers (reverb.preDelay(), preDelay))
            reverb.setPreDelay (preDelay);
    }
    if (std::isfinite (p.toneHz) && settingDiffers (reverb.toneFrequency(), p.toneHz))
        reverb.setToneFrequency (p.toneHz);
    return reconfigured;
}
} // namespace kestruneamp
