#pragma once

#include "MixRamp.h"

namespace kestruneamp
{
// A block's on level in the render chain: switching a block on or off moves it linearly to 1 or
// 0 at `step` per sample (a full swing in 15 ms), so the block fades instead of cutting. One per
// row of the block table; the host bypass keeps one too. Audio thread (and preparation). Not a
// GainSmoother: it moves at a fixed rate (half a swing takes half the time) and once per block,
// the stage crossing the block with crossfade.
struct BlockRamp
{
    float value = 1.0f;
    float step = 1.0f;

    // Moves the level toward target (1 or 0) over at most n samples and describes the move for
    // the stage and its crossfade.
    MixRamp advance (float target, int n) noexcept;
};

// Fades from dry to wet over a ramp's length: out = dry + (wet - dry) * g, with g moving
// linearly from the ramp's start to its end over min(n, length) samples and holding its end
// after them. wet is overwritten; dry may not alias it.
void crossfade (const float* dry, float* wet, int n, const MixRamp& ramp) noexcept;

// A block-wide gain ramp (trims, tuner mute, capture gain): sample i of every channel is
// multiplied by from + i * (to - from) / n. It starts on the old gain; the rig player's GainStep
// ends on the new one ((k + 1) / n) instead.
void rampGain (float* const* channels, int count, int n, float from, float to) noexcept;

// The gain of a level in dB; -100 dB or less is silence.
float decibelsToGainOrSilence (float db) noexcept;
} // namespace kestruneamp
