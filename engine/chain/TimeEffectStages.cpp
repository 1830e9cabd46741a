#include "TimeEffectStages.h"

#include "Delay.h"
#include "Reverb.h"
#include "TailRunner.h"

#include <algorithm>
#include <chrono>

namespace kestruneamp
{
namespace
{
using Clock = std::chrono::steady_clock;

void charge (const TimeStageCall& call, Clock::time_point start) noexcept
{
    if (call.stageTime != nullptr)
        *call.stageTime += static_cast<double> (std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - start).count());
}
} // namespace

void runDelayStage (bool bassChain, TailRunner& runner, Delay& delay, const TimeStageCall& call) noexcept
{
    if (bassChain)
    {
        const auto start = Clock::now();
        runner.runDelayTails (delay, call.switches, call.mixAboveZero, call.channels, call.count, call.n);
        if (runner.delay.active)
            charge (call, start);
        return;
    }
    if (! call.blockActive || ! runner.delay.ready)
    {
        delay.reset();
        return;
    }
    const auto start = Clock::now();
    delay.process (call.channels, std::min (call.count, 2), call.n, call.switches.presentAndOn());
    charge (call, start);
}

void runReverbStage (bool bassChain, TailRunner& runner, Reverb& reverb, const TimeStageCall& call,
                     ReverbSpectrumFeed* feed) noexcept
{
    if (bassChain)
    {
        const auto start = Clock::now();
        runner.runReverbTails (reverb, call.switches, call.mixAboveZero, call.channels, call.count, call.n);
        if (runner.reverb.active)
            charge (call, start);
        return;
    }
    if (! call.blockActive || ! runner.reverb.ready)
    {
        reverb.reset();
        return;
    }
    const auto start = Clock::now();
    const bool on = call.switches.presentAndOn();
    const bool haveAudio = call.channels != nullptr && call.count >= 1;
    if (feed != nullptr && haveAudio)
        feed->beforeReverb (on ? call.channels[0] : nullptr, call.n);
    reverb.render (call.channels, std::min (call.count, 2), call.n, on);
    if (feed != nullptr && haveAudio)
        feed->afterReverb (reverb.wetBuffer (0), reverb.lastChunkLength());
    charge (call, start);
}
} // namespace kestruneamp
