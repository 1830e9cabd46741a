#include "TimeEffectStages.h"

#include "Delay.h"
#include "Reverb.h"
#include "TailRunner.h"

#include <algorithm>
#include <chrono>

namespace kestruneamp
{
double steadyNanoseconds() noexcept
{
    return static_cast<double> (std::chrono::duration_cast<std::chrono::nanoseconds> (
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
}

namespace
{
double now (const TimeStageCall& call) noexcept
{
    return call.clock != nullptr ? call.clock() : steadyNanoseconds();
}

void charge (const TimeStageCall& call, double start) noexcept
{
    if (call.stageTime != nullptr)
        *call.stageTime += now (call) - start;
}

// The bass chain: the runner decides; its time counts only while it keeps the engine active.
template <typename RunTails>
void runTails (const TimeStageCall& call, const TailRunner::Effect& effect, RunTails&& run) noexcept
{
    const double start = now (call);
    run();
    if (effect.active)
        charge (call, start);
}

// The other chains: an inactive block or an engine that is not ready is reset, untimed.
template <typename Engine>
bool readyToRun (const TimeStageCall& call, const TailRunner::Effect& effect, Engine& engine) noexcept
{
    if (call.blockActive && effect.ready)
        return true;
    engine.reset();
    return false;
}
} // namespace

void runDelayStage (bool bassChain, TailRunner& runner, Delay& delay, const TimeStageCall& call) noexcept
{
    if (bassChain)
    {
        runTails (call, runner.delay, [&] {
            runner.runDelayTails (delay, call.switches, call.mixAboveZero, call.channels, call.count, call.n);
        });
        return;
    }
    if (! readyToRun (call, runner.delay, delay))
        return;
    const double start = now (call);
    delay.process (call.channels, std::min (call.count, 2), call.n, call.switches.presentAndOn());
    charge (call, start);
}

void runReverbStage (bool bassChain, TailRunner& runner, Reverb& reverb, const TimeStageCall& call,
                     ReverbSpectrumFeed* feed) noexcept
{
    if (bassChain)
    {
        runTails (call, runner.reverb, [&] {
            runner.runReverbTails (reverb, call.switches, call.mixAboveZero, call.channels, call.count, call.n);
        });
        return;
    }
    if (! readyToRun (call, runner.reverb, reverb))
        return;
    const double start = now (call);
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
