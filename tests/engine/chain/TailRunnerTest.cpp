#include "chain/Delay.h"
#include "chain/EqSectionDesign.h"
#include "chain/Reverb.h"
#include "chain/TailRunner.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::BlockSwitches;
using kestruneamp::Delay;
using kestruneamp::Reverb;
using kestruneamp::TailRunner;

namespace
{
constexpr double rate = 48000.0;
constexpr int subBlock = 512;
using kestrune::testing::Channels;

constexpr BlockSwitches playing { true, true };
constexpr BlockSwitches switchedOff { true, false };
constexpr BlockSwitches removed { false, true };

Channels tone (int n, double hz, int offset = 0, double amplitude = 0.5)
{
    const auto x = kestrune::testing::sine (n, hz, amplitude, rate, offset);
    return { x, x };
}

// The bass chain's DELAY stage: an echo every 10 ms at full mix, repeats 0.8.
struct DelayStage
{
    Delay delay;
    TailRunner runner;

    explicit DelayStage (BlockSwitches atPrepare = playing, float timeMs = 10.0f, float repeats = 0.8f)
    {
        delay.setTime (timeMs);
        delay.setRepeats (repeats);
        delay.setMix (1.0f);
        delay.setDarkFrequency (16000.0f);
        runner.prepare (rate, subBlock, atPrepare, playing);
        runner.delay.ready = delay.prepare (rate, subBlock, 2);
        if (atPrepare.present)
            run (Channels (2, std::vector<float> (480, 0.0f)), playing); // the late start's silent call
    }

    // One call of the stage over the whole buffer, under an allocation guard.
    Channels run (Channels x, BlockSwitches switches, bool mixAboveZero = true)
    {
        float* ch[] = { x[0].data(), x[1].data() };
        ScopedAllocationCounter counter;
        runner.runDelayTails (delay, switches, mixAboveZero, ch, 2, static_cast<int> (x[0].size()));
        EXPECT_EQ (counter.count(), 0);
        return x;
    }
};

struct ReverbStage
{
    Reverb reverb;
    TailRunner runner;

    ReverbStage()
    {
        reverb.applyType (2);
        reverb.setMix (1.0f);
        runner.prepare (rate, subBlock, playing, playing);
        runner.reverb.ready = reverb.prepare (subBlock, 2, rate);
        run (Channels (2, std::vector<float> (480, 0.0f)), playing); // the late start's silent call
    }

    Channels run (Channels x, BlockSwitches switches)
    {
        float* ch[] = { x[0].data(), x[1].data() };
        ScopedAllocationCounter counter;
        runner.runReverbTails (reverb, switches, true, ch, 2, static_cast<int> (x[0].size()));
        EXPECT_EQ (counter.count(), 0);
        return x;
    }
};

// The largest |out - in| from sample `from` on.
float wetPeak (const Channels& out, const Channels& in, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    for (std::size_t c = 0; c < out.size(); ++c)
        for (std::size_t i = from; i < std::min (to, out[c].size()); ++i)
            peak = std::max (peak, std::fabs (out[c][i] - in[c][i]));
    return peak;
}
} // namespace

TEST (TailRunner, fadesARemovedBlockOutIn15MsAndResetsTheEngine)
{
    DelayStage stage;
    stage.run (tone (4800, 1000.0), playing);
    ASSERT_TRUE (stage.runner.delay.active);

    const auto in = tone (1024, 1000.0, 4800);
    const auto out = stage.run (in, removed);
    EXPECT_GT (wetPeak (out, in, 0, 100), 0.1f);
    EXPECT_EQ (wetPeak (out, in, 719), 0.0f); // 720 samples of 15 ms at 48 kHz
    EXPECT_EQ (stage.runner.delay.presenceLevel, 0.0f);
    EXPECT_FALSE (stage.runner.delay.active);
    EXPECT_TRUE (stage.delay.isClean());

    // Out of the strip and faded, the stage leaves the audio bit-identical.
    const auto later = tone (1024, 1000.0);
    EXPECT_EQ (stage.run (later, removed), later);
}

TEST (TailRunner, movesTheLevelOneStepPerSample)
{
    DelayStage stage;
    stage.run (tone (512, 1000.0), playing);
    stage.run (tone (1, 1000.0), removed);
    EXPECT_FLOAT_EQ (stage.runner.delay.presenceLevel, 1.0f - 1.0f / 720.0f);
    EXPECT_TRUE (stage.runner.delay.active);
    stage.run (tone (1024, 1000.0), removed);
    EXPECT_EQ (stage.runner.delay.presenceLevel, 0.0f);
    EXPECT_FALSE (stage.runner.delay.active);
}

TEST (TailRunner, startsAReturningBlockWithOneSilentCallAndAFadeIn)
{
    DelayStage stage (removed);
    EXPECT_EQ (stage.runner.delay.presenceLevel, 0.0f);
    const auto first = tone (1024, 1000.0);
    EXPECT_EQ (stage.run (first, playing), first); // the engine hears nothing the first time
    EXPECT_EQ (stage.runner.delay.presenceLevel, 1.0f);

    const auto second = tone (2048, 1000.0, 1024);
    const auto out = stage.run (second, playing);
    EXPECT_EQ (wetPeak (out, second, 0, 480), 0.0f);
    // The echo of the first 5 ms rises with the engine's input fade.
    const float early = wetPeak (out, second, 480, 504);
    const float full = wetPeak (out, second, 960, 1440);
    EXPECT_GT (early, 0.0f);
    EXPECT_LT (early, 0.2f * full);
}

TEST (TailRunner, letsTailsRingOutAfterTheBlockIsSwitchedOff)
{
    DelayStage delay (playing, 100.0f, 0.5f);
    delay.run (tone (2400, 1000.0), playing);
    const auto in = tone (14400, 1000.0, 2400);
    const auto out = delay.run (in, switchedOff);
    EXPECT_GT (wetPeak (out, in, 7200, 7200 + 2400), 0.02f); // the third repeat, 200 ms on
    EXPECT_TRUE (delay.runner.delay.active);

    ReverbStage reverb;
    reverb.run (tone (4800, 1000.0), playing);
    const auto quiet = Channels (2, std::vector<float> (24000, 0.0f));
    const auto tail = reverb.run (quiet, switchedOff);
    EXPECT_GT (wetPeak (tail, quiet, 19200), 1e-4f);
}

TEST (TailRunner, highPassesTheWetPartOnly)
{
    for (double hz : { 75.0, 150.0, 300.0, 2400.0 })
    {
        DelayStage stage (playing, 100.0f, 0.0f);
        const auto in = tone (9600, hz, 0, 0.02); // quiet, below the loop's saturation
        const auto out = stage.run (in, playing);
        EXPECT_EQ (wetPeak (out, in, 0, 4800), 0.0f) << hz; // before the echo the dry passes as it is
        std::vector<float> echo (4000), source (4000);
        for (std::size_t i = 0; i < echo.size(); ++i)
        {
            echo[i] = out[0][5600 + i] - in[0][5600 + i];
            source[i] = in[0][800 + i];
        }
        const double expected = kestruneamp::eqdesign::responseDb (stage.runner.postFilterDesign(), hz, rate);
        EXPECT_NEAR (kestrune::testing::levelRatioDb (source, echo, 0), expected, 0.3) << hz;
    }
    // Twelve decibels per octave below the corner.
    const auto design = DelayStage {}.runner.postFilterDesign();
    EXPECT_NEAR (kestruneamp::eqdesign::responseDb (design, 300.0, rate), -3.0, 0.1);
    EXPECT_NEAR (kestruneamp::eqdesign::responseDb (design, 75.0, rate), -24.1, 0.3);
}

TEST (TailRunner, recordsTheHistoryOnlyWhileItIsWantedAndTheMixIsUp)
{
    struct Case
    {
        bool mix;
        std::uint8_t wanted;
        std::uint32_t entries;
    };
    for (const auto& c : { Case { true, 1, 10 }, Case { false, 1, 0 }, Case { true, 0, 0 } })
    {
        DelayStage stage;
        stage.runner.delay.historyWanted = c.wanted;
        const auto in = tone (4800, 1000.0);
        const auto out = stage.run (in, playing, c.mix);
        EXPECT_EQ (stage.runner.delay.history.writeCount(), c.entries);
        for (std::uint32_t k = 0; k < c.entries; ++k)
        {
            kestruneamp::LevelHistory::Entry e;
            ASSERT_TRUE (stage.runner.delay.history.read (k, e));
            EXPECT_EQ (e.continued, k > 0);
            EXPECT_NEAR (e.peak, wetPeak (out, in, 480 * k, 480 * (k + 1)), 1e-6f) << k;
        }
    }

    // A pause breaks the curve: the first entry after it is not continued.
    DelayStage stage;
    stage.runner.delay.historyWanted = 1;
    stage.run (tone (960, 1000.0), playing);
    stage.runner.delay.historyWanted = 0;
    stage.run (tone (960, 1000.0), playing);
    stage.runner.delay.historyWanted = 1;
    stage.run (tone (960, 1000.0), playing);
    kestruneamp::LevelHistory::Entry e;
    ASSERT_EQ (stage.runner.delay.history.writeCount(), 4u);
    ASSERT_TRUE (stage.runner.delay.history.read (2, e));
    EXPECT_FALSE (e.continued);
    ASSERT_TRUE (stage.runner.delay.history.read (3, e));
    EXPECT_TRUE (e.continued);
}

TEST (TailRunner, keepsTimeAndTheHistoryThroughAHostCallWithoutChannels)
{
    DelayStage stage (playing, 100.0f, 0.0f);
    stage.runner.delay.historyWanted = 1;
    auto click = Channels (2, std::vector<float> (512, 0.0f));
    click[0][0] = click[1][0] = 0.5f;
    stage.run (click, playing);
    {
        ScopedAllocationCounter counter;
        stage.runner.runDelayTails (stage.delay, playing, true, nullptr, 0, 2400);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (stage.runner.delay.history.writeCount(), 6u); // 2,912 samples: six whole entries
    kestruneamp::LevelHistory::Entry e;
    ASSERT_TRUE (stage.runner.delay.history.read (5, e));
    EXPECT_EQ (e.peak, 0.0f);

    const auto quiet = Channels (2, std::vector<float> (4096, 0.0f));
    const auto out = stage.run (quiet, playing);
    int peak = 0;
    for (int i = 0; i < 4096; ++i)
        if (std::fabs (out[0][static_cast<std::size_t> (i)]) > std::fabs (out[0][static_cast<std::size_t> (peak)]))
            peak = i;
    EXPECT_NEAR (peak, 4800 - 512 - 2400, 2);
}

TEST (TailRunner, neverRunsAnEngineThatIsNotReady)
{
    DelayStage stage;
    stage.runner.delay.ready = false;
    const auto in = tone (1024, 1000.0);
    EXPECT_EQ (stage.run (in, playing), in);
    EXPECT_FALSE (stage.runner.delay.active);
    EXPECT_TRUE (stage.delay.isClean());
}
