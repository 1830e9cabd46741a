#include "windscreen/LoadJudge.h"
#include "windscreen/Windscreen.h"

#include "StubDrive.h"

#include <gtest/gtest.h>

using namespace kestruneamp::tallowby;

namespace
{
struct Seconds
{
    float sample;
    int count;
};

// Judges runs of equal seconds, each with `judgeSecond` (which applies a change it returns);
// returns the changes as "second: message" in order, the seconds counted from 1.
template <typename JudgeSecond>
std::vector<std::string> changesOf (std::initializer_list<Seconds> runs, JudgeSecond&& judgeSecond)
{
    std::vector<std::string> changes;
    int second = 0;
    for (const auto& run : runs)
        for (int i = 0; i < run.count; ++i)
        {
            ++second;
            if (const auto change = judgeSecond (run.sample))
                changes.push_back (std::to_string (second) + ": " + change->message.toStdString());
        }
    return changes;
}

// The judge of the render scale from a scale.
std::vector<std::string> judgeRuns (float scale, bool squared, std::initializer_list<Seconds> runs, float maxScale = 1.0f)
{
    LoadJudge judge;
    return changesOf (runs, [&] (float sample) {
        const auto change = judge.judge (sample, squared, scale, maxScale);
        if (change)
            scale = change->scale;
        return change;
    });
}

// The judge on a software renderer, from a scale and a rate.
std::vector<std::string> judgeBudgetRuns (float scale, int rate, std::initializer_list<Seconds> runs, int maxRate = 60)
{
    LoadJudge judge;
    return changesOf (runs, [&] (float sample) {
        const auto change = judge.judgeBudget (sample, scale, 1.0f, rate, maxRate);
        if (change)
        {
            scale = change->scale;
            rate = change->rate;
        }
        return change;
    });
}

using Changes = std::vector<std::string>;
} // namespace

TEST (LoadJudge, stepsDownAfterFiveSlowSecondsAndNoFurtherThanHalf)
{
    EXPECT_EQ (judgeRuns (1.0f, true, { { 4.5f, 20 } }),
               (Changes { "5: scale 0.75: 4.5 ms a frame for 5 s", "10: scale 0.5: 4.5 ms a frame for 5 s" }));
    // Exactly 4 ms is not slow; a calm second breaks the streak; a missing sample does not.
    EXPECT_EQ (judgeRuns (1.0f, true, { { 4.0f, 10 } }), Changes {});
    EXPECT_EQ (judgeRuns (1.0f, true, { { 6.0f, 4 }, { 1.0f, 1 }, { 6.0f, 4 } }), Changes {});
    EXPECT_EQ (judgeRuns (1.0f, true, { { 6.0f, 4 }, { -1.0f, 3 }, { 6.3f, 1 } }), (Changes { "8: scale 0.75: 6.3 ms a frame for 5 s" }));
}

TEST (LoadJudge, stepsUpAfterThirtySecondsWhoseProjectedTimeStaysUnderThreeMilliseconds)
{
    // 1.2 ms at 0.5 projects 1.2 x (0.75 / 0.5)^2 = 2.7 ms.
    EXPECT_EQ (judgeRuns (0.5f, true, { { 1.2f, 30 } }), (Changes { "30: scale 0.75: calm again" }));
    // 2.0 ms at 0.75 projects 3.56 ms: the scale stays.
    EXPECT_EQ (judgeRuns (0.75f, true, { { 2.0f, 60 } }), Changes {});
    EXPECT_EQ (judgeRuns (0.75f, true, { { 1.0f, 30 } }), (Changes { "30: scale 1.00: calm again" }));
    // Any second that would not stay calm starts the count again.
    EXPECT_EQ (judgeRuns (0.5f, true, { { 1.2f, 29 }, { 3.5f, 1 }, { 1.2f, 30 } }), (Changes { "60: scale 0.75: calm again" }));
    // The largest scale allowed caps the step up.
    EXPECT_EQ (judgeRuns (0.75f, true, { { 0.5f, 60 } }, 0.75f), Changes {});
}

TEST (LoadJudge, theSoftwareViewsCostGrowsWithTheScaleNotItsSquare)
{
    // 1.6 ms at 0.5: 3.6 ms squared, 2.4 ms linear.
    EXPECT_EQ (judgeRuns (0.5f, true, { { 1.6f, 30 } }), Changes {});
    EXPECT_EQ (judgeRuns (0.5f, false, { { 1.6f, 30 } }), (Changes { "30: scale 0.75: calm again" }));
}

// A world over its budget (half the frame period: 8.3 ms at 60 frames a second) gives up pixels
// before frames; at half the scale and 15 frames a second it gives up nothing more.
TEST (LoadJudge, onASoftwareRendererLowersTheScaleBeforeTheRate)
{
    EXPECT_EQ (judgeBudgetRuns (1.0f, 60, { { 20.0f, 40 } }),
               (Changes { "5: scale 0.75: 20.0 ms a frame for 5 s", "10: scale 0.5: 20.0 ms a frame for 5 s",
                          "15: 30 frames a second: 20.0 ms a frame for 5 s", "20: 15 frames a second: 20.0 ms a frame for 5 s" }));
    // 8 ms is within the budget at 60; 20 ms is within it at 30 once the scale is down.
    EXPECT_EQ (judgeBudgetRuns (1.0f, 60, { { 8.0f, 20 } }), Changes {});
    EXPECT_EQ (judgeBudgetRuns (0.5f, 15, { { 50.0f, 20 } }), Changes {});
    EXPECT_EQ (judgeBudgetRuns (0.5f, 30, { { 16.0f, 20 } }), Changes {});
    // A second within the budget breaks the streak; one without a sample does not.
    EXPECT_EQ (judgeBudgetRuns (1.0f, 60, { { 20.0f, 4 }, { 5.0f, 1 }, { 20.0f, 4 } }), Changes {});
    EXPECT_EQ (judgeBudgetRuns (0.5f, 60, { { 20.0f, 4 }, { -1.0f, 2 }, { 20.0f, 1 } }), (Changes { "7: 30 frames a second: 20.0 ms a frame for 5 s" }));
}

// Calm again, the world gets its rate back first (its frames cost the same), up to the rate asked
// for, then its scale while the projected frame stays within three quarters of the budget.
TEST (LoadJudge, onASoftwareRendererRaisesTheRateBeforeTheScale)
{
    // 2 ms at 0.5 projects 2 x (0.75 / 0.5)^2 = 4.5 ms at 0.75, within 6.25 ms.
    EXPECT_EQ (judgeBudgetRuns (0.5f, 15, { { 2.0f, 120 } }),
               (Changes { "30: 30 frames a second: calm again", "60: 60 frames a second: calm again", "90: scale 0.75: calm again",
                          "120: scale 1.00: calm again" }));
    // 3 ms at 0.5 projects 6.75 ms: the scale stays.
    EXPECT_EQ (judgeBudgetRuns (0.5f, 60, { { 3.0f, 60 } }), Changes {});
    // The rate asked for caps it.
    EXPECT_EQ (judgeBudgetRuns (0.75f, 15, { { 1.0f, 90 } }, 30),
               (Changes { "30: 30 frames a second: calm again", "60: scale 1.00: calm again" }));
    // 7 ms at 30 frames a second would not stay calm at 60 (6.25 ms is three quarters of its budget).
    EXPECT_EQ (judgeBudgetRuns (1.0f, 30, { { 7.0f, 60 } }), Changes {});
}

TEST (LoadJudge, aLateFrameIsFollowedByARestThatKeepsTheWorldWithinItsShare)
{
    for (const double busy : { 0.002, 0.05, 0.4 })
    {
        const double rest = restAfterFrame (busy);
        EXPECT_NEAR (busy / (busy + rest), worldShare, 1e-9) << busy;
    }
    EXPECT_EQ (restAfterFrame (0.0), 0.0);
    EXPECT_EQ (restAfterFrame (-1.0), 0.0);
}

namespace
{
// A windscreen whose scene reports a fixed GPU time; each simulated second draws three frames and
// ends with one pulse.
struct LoadedScreen
{
    double now = 10.0;
    Windscreen windscreen { std::make_unique<kestrune::testing::StubDrive>(), [this] { return now; } };
    kestrune::testing::StubDrive& stub = static_cast<kestrune::testing::StubDrive&> (windscreen.drive());

    void second (std::initializer_list<float> frameMillis)
    {
        for (const auto ms : frameMillis)
        {
            stub.millis = ms;
            windscreen.frame (0, 0, 64, 48);
        }
        now += 1.0;
        windscreen.pulse();
    }
};
} // namespace

TEST (WindscreenLoad, judgesTheMedianGpuTimeOfEachSecond)
{
    LoadedScreen s;
    for (int i = 0; i < 5; ++i)
        s.second ({ 4.0f, 9.0f, 4.5f, 3.0f, 5.0f });
    EXPECT_EQ (s.windscreen.renderScale(), 0.75f);
    const auto status = s.windscreen.status();
    EXPECT_EQ (status.message, "scale 0.75: 4.5 ms a frame for 5 s");
    EXPECT_EQ (status.millis, -1.0f);
    EXPECT_FLOAT_EQ (status.framesPerSecond, 5.0f);

    // Seconds without a measurement judge nothing.
    for (int i = 0; i < 10; ++i)
        s.second ({ -1.0f });
    EXPECT_EQ (s.windscreen.renderScale(), 0.75f);

    // The render scale reaches the scene.
    s.windscreen.frame (0, 0, 64, 48);
    EXPECT_EQ (s.stub.renderScale, 0.75f);

    s.windscreen.chooseMode (1);
    EXPECT_EQ (s.windscreen.renderScale(), 1.0f);
    EXPECT_EQ (s.windscreen.status().message, "");
}

TEST (WindscreenLoad, aFailedGpuViewFallsBackToTheSoftwareViewAtTheNextTick)
{
    LoadedScreen s;
    s.windscreen.setSize (80, 50);
    s.windscreen.newOpenGLContextCreated(); // no context current: the view cannot start
    EXPECT_EQ (s.windscreen.mode(), 0);
    s.now += 0.5;
    s.windscreen.pulse();
    EXPECT_EQ (s.windscreen.mode(), 0);
    s.now += 0.5;
    s.windscreen.pulse();
    const auto status = s.windscreen.status();
    EXPECT_EQ (status.mode, 1);
    EXPECT_TRUE (status.failed);
    EXPECT_EQ (status.message, "the GPU's shaders did not build");
    EXPECT_EQ (status.height, 50);
    EXPECT_EQ (status.width, 268);

    // Asking for the GPU view again goes straight to the software view.
    s.windscreen.chooseMode (0);
    EXPECT_EQ (s.windscreen.mode(), 1);
}
