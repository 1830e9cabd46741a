#pragma once

#include "BlockSwitches.h"

namespace kestruneamp
{
class Delay;
class Reverb;
class TailRunner;

// One call of the DELAY or REVERB stage: the render chain runs each once per sub-block, before
// or after the cabinet as `delay_place` and `reverb_place` say, with the channels it has there.
struct TimeStageCall
{
    float* const* channels = nullptr;
    int count = 0;
    int n = 0;
    BlockSwitches switches;               // the block's present and on switches
    bool mixAboveZero = false;            // `delay_mix` or `reverb_mix` above 0 (false when missing)
    bool blockActive = true;              // other chains: the render chain's on/off state of the block
    double* stageTime = nullptr;          // the stage's slot of the load report (ns); added to; null: untimed
    double (*clock)() noexcept = nullptr; // the render chain's stage clock (ns); null: the steady clock
};

// The steady clock in nanoseconds: what the render chain times its stages with.
double steadyNanoseconds() noexcept;

// The spectrum taps around the reverb of the chains other than bass (the reverb block's picture
// in those chains): the render chain's taps 4 and 5. A null feed feeds nothing.
class ReverbSpectrumFeed
{
public:
    virtual ~ReverbSpectrumFeed() = default;

    // Channel 0's n samples before the reverb; null when the block is off (silence).
    virtual void beforeReverb (const float* samples, int n) noexcept = 0;

    // The reverb's wet signal of channel 0 for its last chunk.
    virtual void afterReverb (const float* wet, int n) noexcept = 0;
};

// The stage wrappers. In the bass chain they run the tail runner and charge their time to the
// load report only while the runner keeps the engine active, so a block that is off and fully
// decayed costs nothing there. In the other chains they run the engine directly, fed while the
// block is present and on, and reset it (untimed) while the block is not active or the engine
// is not ready. Audio thread.
void runDelayStage (bool bassChain, TailRunner& runner, Delay& delay, const TimeStageCall& call) noexcept;
void runReverbStage (bool bassChain, TailRunner& runner, Reverb& reverb, const TimeStageCall& call,
                     ReverbSpectrumFeed* feed) noexcept;
} // namespace kestruneamp
