#pragma once

#include <cstdint>

namespace kestruneamp
{
// One block's on/off ramp as the render chain hands it to a stage: the level moves linearly from
// `from` to `to` over `length` samples while `ramping`, and stays at `to` afterwards.
struct MixRamp
{
    float from = 1.0f;
    float to = 1.0f;
    bool ramping = false;
    std::int32_t length = 0;
};
} // namespace kestruneamp
