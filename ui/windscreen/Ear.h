#pragma once

#include <cmath>

namespace kestruneamp::worlds
{
// What a scene hears of the amplifier each frame: the editors' ear feeds read the processor's
// published values on the GL thread and hand the result to the scene.
struct Ear
{
    // One frame's reading, passed by value.
    struct Heard
    {
        float level = 0.0f; // linear amplitude, 0 or more
        float light = 1.0f; // the processor's second reading for the scenes
    };

    // The reading from the processor's values as an ear feed takes them: the peak and the light
    // exchanged with -1 (negative: nothing new since the last frame) and the input level in dB.
    // Without a new peak the level comes from the dB value, 0 at or below -90 dB; without a new
    // light it is 1.
    static Heard fromReadings (float peak, float light, float levelDb) noexcept
    {
        Heard heard;
        if (peak >= 0.0f)
            heard.level = peak;
        else if (levelDb > -90.0f)
            heard.level = std::pow (10.0f, levelDb / 20.0f);
        heard.light = light >= 0.0f ? light : 1.0f;
        return heard;
    }
};
} // namespace kestruneamp::worlds
