#include "kit/GateLearner.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
struct GateLearn
{
    GateLearn()
    {
        learner.onTake = [this] (const GateLearner::Take& take) { takes.push_back (take); };
        set ("gate_on", 0.0f);
        set ("gate_threshold", threshold().convertTo0to1 (-60.0f));
    }

    void set (const char* id, float normalised)
    {
        auto* p = processor.parameter (id);
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalised);
        p->endChangeGesture();
    }

    juce::RangedAudioParameter& threshold() { return *processor.parameter ("gate_threshold"); }
    float thresholdDb() { return threshold().convertFrom0to1 (threshold().getValue()); }

    // Runs a whole learn with the level at `noise` on every counted tick.
    void run (float noise)
    {
        learner.start();
        for (int tick = 1; tick <= 90 && learner.isActive(); ++tick)
        {
            level = noise;
            learner.tick();
        }
    }

    AmpProcessor processor { editions::kestruneBass() };
    std::atomic<float> level { -90.0f };
    GateLearner learner { processor.parameters(), level };
    std::vector<GateLearner::Take> takes;
};
} // namespace

TEST (GateLearner, setsTheThresholdSixDecibelsAboveTheLoudestNoiseWithinItsRange)
{
    struct Case
    {
        float peak;
        int code;
        float threshold;
        const char* text;
    };
    for (const auto& c : { Case { -70.0f, 0, -64.0f, "SET -64 DB" }, Case { -84.0f, 1, -999.0f, "NOTHING HEARD" },
                           Case { -10.0f, 0, -10.0f, "SET -10 DB" }, Case { -75.0f, 0, -69.0f, "SET -69 DB" } })
    {
        GateLearn learn;
        learn.run (c.peak);
        ASSERT_EQ (learn.takes.size(), 1u) << c.peak;
        EXPECT_EQ (learn.takes[0].code, c.code) << c.peak;
        EXPECT_EQ (learn.takes[0].thresholdDb, c.threshold) << c.peak;
        EXPECT_EQ (gateTakeText (learn.takes[0]), c.text);
        EXPECT_FALSE (learn.learner.isActive());
        EXPECT_EQ (learn.learner.levelHistory().size(), 90u);
        const bool set = c.code == 0;
        EXPECT_NEAR (learn.thresholdDb(), set ? c.threshold : -60.0f, 0.05f) << c.peak;
        EXPECT_EQ (learn.processor.parameter ("gate_on")->getValue(), set ? 1.0f : 0.0f) << c.peak;
    }
}

TEST (GateLearner, countsOnlyTicksSixteenToSeventyFiveAndSuggestsWhileListening)
{
    GateLearn learn;
    learn.learner.start();
    EXPECT_EQ (learn.learner.suggestion(), -999.0f); // nothing heard yet
    for (int tick = 1; tick <= 90; ++tick)
    {
        learn.level = (tick <= 15 || tick >= 76) ? -20.0f : -72.0f;
        learn.learner.tick();
        if (tick == 40)
        {
            EXPECT_EQ (learn.learner.suggestion(), -66.0f);
        }
    }
    ASSERT_EQ (learn.takes.size(), 1u);
    EXPECT_EQ (learn.takes[0].thresholdDb, -66.0f);
    EXPECT_EQ (learn.learner.suggestion(), -999.0f);
}

TEST (GateLearner, aMovedThresholdOrSwitchCancelsTheLearnAndChangesNothing)
{
    for (const char* moved : { "gate_threshold", "gate_on" })
    {
        GateLearn learn;
        learn.level = -50.0f;
        learn.learner.start();
        for (int tick = 0; tick < 30; ++tick)
            learn.learner.tick();
        learn.set (moved, 0.7f);
        learn.learner.tick();
        ASSERT_EQ (learn.takes.size(), 1u) << moved;
        EXPECT_EQ (learn.takes[0].code, 2) << moved;
        EXPECT_EQ (gateTakeText (learn.takes[0]), "CANCELLED");
        EXPECT_FALSE (learn.learner.isActive());
    }
    GateLearn idle;
    idle.learner.cancel(); // nothing runs: no report
    EXPECT_TRUE (idle.takes.empty());
}
