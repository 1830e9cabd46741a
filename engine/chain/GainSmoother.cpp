#include "GainSmoother.h"

#include "FloatTolerance.h"

namespace kestruneamp
{
void GainSmoother::snap (std::int32_t rampLength, float gain) noexcept
{
    length = rampLength > 0 ? rampLength : 0;
    current = target = gain;
    countdown = 0;
    step = 0.0f;
}

void GainSmoother::setTarget (float gain) noexcept
{
    if (! settingDiffers (target, gain))
        return;
    if (length > 0)
    {
        target = gain;
        countdown = length;
        step = (gain - current) / static_cast<float> (length);
    }
    else
    {
        current = target = gain;
    }
}

void GainSmoother::apply (float* const* channels, int count, int n) noexcept
{
    if (n <= 0)
        return;
    if (countdown <= 0)
    {
        if (current != 1.0f)
            for (int c = 0; c < count; ++c)
                for (int i = 0; i < n; ++i)
                    channels[c][i] *= current;
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        if (countdown > 0 && --countdown == 0)
            current = target;
        else if (countdown > 0)
            current += step;
        for (int c = 0; c < count; ++c)
            channels[c][i] *= current;
    }
}
} // namespace kestruneamp
