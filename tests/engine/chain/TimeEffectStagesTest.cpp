#include "chain/Delay.h"
#include "chain/Reverb.h"
#include "chain/TailRunner.h"
#include "chain/TimeEffectStages.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::BlockSwitches;
using kestruneamp::TimeStageCall;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

struct Stages
{
    kestruneamp::Delay delay;
    kestruneamp::Reverb reverb;
    kestruneamp::TailRunner runner;
    std::vector<float> left = std::vector<float> (block, 0.0f), right = std::vector<float> (block, 0.0f);
    float* channels[2] { left.data(), right.data() };
    double delayTime = 0.0, reverbTime = 0.0;

    Stages()
    {
        runner.prepare (rate, block, {}, {});
        runner.delay.ready = delay.prepare (rate, block, 2);
        runner.reverb.ready = reverb.prepare (block, 2, rate);
    }

    TimeStageCall call (BlockSwitches switches, bool active, double* time)
    {
        left.assign (block, 0.0f);
        right.assign (block, 0.0f);
        left[0] = right[0] = 0.5f;
        return { channels, 2, block, switches, true, active, time };
    }
};

struct RecordingFeed : kestruneamp::ReverbSpectrumFeed
{
    int before = 0, silentBefore = 0, after = 0, lastAfterLength = 0;
    void beforeReverb (const float* samples, int) noexcept override
    {
        ++before;
        silentBefore += samples == nullptr ? 1 : 0;
    }
    void afterReverb (const float*, int n) noexcept override
    {
        ++after;
        lastAfterLength = n;
    }
};
} // namespace

TEST (TimeEffectStages, chargeTheBassChainOnlyWhileTheEngineRuns)
{
    Stages s;
    ScopedAllocationCounter counter;
    kestruneamp::runDelayStage (true, s.runner, s.delay, s.call ({ true, true }, true, &s.delayTime));
    kestruneamp::runReverbStage (true, s.runner, s.reverb, s.call ({ true, true }, true, &s.reverbTime), nullptr);
    EXPECT_GT (s.delayTime, 0.0);
    EXPECT_GT (s.reverbTime, 0.0);

    // Taken out of the strip: once faded and reset, the stages cost nothing in the report.
    for (int i = 0; i < 4; ++i)
    {
        kestruneamp::runDelayStage (true, s.runner, s.delay, s.call ({ false, true }, true, &s.delayTime));
        kestruneamp::runReverbStage (true, s.runner, s.reverb, s.call ({ false, true }, true, &s.reverbTime), nullptr);
    }
    s.delayTime = s.reverbTime = 0.0;
    kestruneamp::runDelayStage (true, s.runner, s.delay, s.call ({ false, true }, true, &s.delayTime));
    kestruneamp::runReverbStage (true, s.runner, s.reverb, s.call ({ false, true }, true, &s.reverbTime), nullptr);
    EXPECT_EQ (counter.count(), 0);
    EXPECT_EQ (s.delayTime, 0.0);
    EXPECT_EQ (s.reverbTime, 0.0);
}

TEST (TimeEffectStages, runTheOtherChainsDirectlyAndResetAnInactiveBlock)
{
    Stages s;
    RecordingFeed feed;
    ScopedAllocationCounter counter;
    kestruneamp::runDelayStage (false, s.runner, s.delay, s.call ({ true, true }, true, &s.delayTime));
    kestruneamp::runReverbStage (false, s.runner, s.reverb, s.call ({ true, false }, true, &s.reverbTime), &feed);
    EXPECT_GT (s.delayTime, 0.0);
    EXPECT_GT (s.reverbTime, 0.0);
    EXPECT_FALSE (s.delay.isClean());
    EXPECT_EQ (feed.before, 1);
    EXPECT_EQ (feed.silentBefore, 1); // the reverb is off: its tap hears silence
    EXPECT_EQ (feed.after, 1);
    EXPECT_EQ (feed.lastAfterLength, block);

    s.delayTime = s.reverbTime = 0.0;
    kestruneamp::runDelayStage (false, s.runner, s.delay, s.call ({ true, true }, false, &s.delayTime));
    kestruneamp::runReverbStage (false, s.runner, s.reverb, s.call ({ true, true }, false, &s.reverbTime), &feed);
    EXPECT_EQ (counter.count(), 0);
    EXPECT_TRUE (s.delay.isClean());
    EXPECT_TRUE (s.reverb.isClean());
    EXPECT_EQ (s.delayTime, 0.0);
    EXPECT_EQ (s.reverbTime, 0.0);
    EXPECT_EQ (feed.before, 1);
}
