#include "kit/HumLearner.h"
#include "kit/HumSettings.h"
#include "kit/TuningLabels.h"
#include "processor/Editions.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
struct HumLearn
{
    HumLearn()
    {
        learner.onTake = [this] (const HumLearner::Take& take) { takes.push_back (take); };
    }

    HumAnalysis hum;
    std::atomic<float> level { -60.0f };
    HumLearner learner { editions::kestruneBass(), hum, level };
    std::vector<HumLearner::Take> takes;
};
} // namespace

TEST (HumLearner, endsOnItsThirtyFirstTickAsCancelledWhenNothingMeasures)
{
    HumLearn learn;
    learn.learner.start();
    EXPECT_EQ (learn.hum.learn.command, 1);
    for (int tick = 1; tick <= 30; ++tick)
        learn.learner.tick();
    EXPECT_TRUE (learn.takes.empty());
    learn.learner.tick();
    ASSERT_EQ (learn.takes.size(), 1u);
    EXPECT_EQ (learn.takes[0].code, 1);
    EXPECT_EQ (humTakeText (learn.takes[0]), "CANCELLED");
    EXPECT_EQ (learn.hum.learn.command, 3);
    EXPECT_EQ (learn.learner.levelHistory().size(), 31u);
}

TEST (HumLearner, requestsTheAnswerAfterTheQuietTimeAndTakesItOnANewGeneration)
{
    HumLearn learn;
    learn.hum.learn.quietMs = 2400.0f;
    learn.hum.learn.settleMs = 0.0f; // needs 2,500 ms of quiet
    learn.learner.start();
    learn.learner.tick();
    EXPECT_EQ (learn.hum.learn.command, 1);
    learn.hum.learn.quietMs = 2500.0f;
    learn.learner.tick();
    EXPECT_EQ (learn.hum.learn.command, 2);
    EXPECT_FALSE (learn.learner.isListening());

    learn.hum.learn.resultType = 0;
    learn.hum.learn.found = true;
    learn.hum.learn.frequencyHz = 60;
    learn.hum.learn.depthDb = -47.4f;
    ++learn.hum.learn.generation;
    learn.learner.tick();
    ASSERT_EQ (learn.takes.size(), 1u);
    EXPECT_EQ (learn.takes[0].code, 0);
    EXPECT_EQ (humTakeText (learn.takes[0]), "HUM 60 Hz -47 dB");

    // No answer within 15 ticks of the request: finished with nothing.
    HumLearn silent;
    silent.hum.learn.quietMs = 5000.0f;
    silent.hum.learn.settleMs = 10.0f; // a positive settle time needs 3 s
    silent.learner.start();
    silent.learner.tick();
    for (int tick = 0; tick < 14; ++tick)
        silent.learner.tick();
    EXPECT_TRUE (silent.takes.empty());
    silent.learner.tick();
    ASSERT_EQ (silent.takes.size(), 1u);
    EXPECT_EQ (silent.takes[0].code, 1);
}

TEST (HumLearner, cancelAbortsAListeningLearnAndReportsIt)
{
    HumLearn learn;
    learn.learner.cancel();
    EXPECT_TRUE (learn.takes.empty());
    learn.learner.start();
    learn.learner.tick();
    learn.learner.cancel();
    ASSERT_EQ (learn.takes.size(), 1u);
    EXPECT_EQ (learn.takes[0].code, 1);
    EXPECT_EQ (learn.hum.learn.command, 3);
    EXPECT_FALSE (learn.learner.isActive());
}

TEST (HumLearner, theTakeTextsFollowTheirTable)
{
    struct Case
    {
        HumLearner::Take take;
        const char* text;
    };
    const Case cases[] {
        { { 1, 0, true, 60, -47.0f, -1.0f, -200.0f, 0 }, "CANCELLED" },
        { { 0, 0, true, 60, -47.4f, -1.0f, -200.0f, 0 }, "HUM 60 Hz -47 dB" },
        { { 0, 0, true, 50, -46.5f, -1.0f, -200.0f, 0 }, "HUM 50 Hz -46 dB" }, // halves go to even
        { { 0, 0, false, 60, -200.0f, -1.0f, -200.0f, 50 }, "HUM 60 Hz heard, set to 50 Hz" },
        { { 0, 0, false, 60, -200.0f, -1.0f, -200.0f, 60 }, "no hum" },
        { { 0, 2, false, 0, -200.0f, -1.0f, -200.0f, 0 }, "no hum" },
        { { 0, 1, false, 0, -200.0f, -1.0f, -200.0f, 0 }, "DISTURBED" },
        { { 0, 3, false, 0, -200.0f, -1.0f, -200.0f, 0 }, "TOO SHORT" },
        { { 0, 7, false, 0, -200.0f, -1.0f, -200.0f, 0 }, "CANCELLED" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (humTakeText (c.take), c.text);
}

TEST (HumLearner, theGraphExtentFollowsTheSettleTimeAndTheWidth)
{
    EXPECT_EQ (humExtentTicks (-1.0, 3.0, 0), 91);
    EXPECT_EQ (humExtentTicks (-1.0, 3.0, 120), 120); // never fewer than the levels
    EXPECT_EQ (humExtentTicks (0.0, 3.0, 0), 76);     // 2,500 ms
    EXPECT_EQ (humExtentTicks (0.0, 0.25, 0), 290);   // 7 / (pi 0.25) s + 750 ms
}

TEST (HumSettings, theKnobsSnapToTheirValuesAndPersistThem)
{
    const auto& product = editions::kestruneBass();
    const auto knobs = prefs::humtune::knobs (product);
    ASSERT_EQ (knobs.size(), 3u);
    EXPECT_STREQ (knobs[0].title, "Width playing");
    EXPECT_STREQ (knobs[2].title, "Up to");
    EXPECT_EQ (knobs[0].format (0.25f), "0.25 Hz");
    EXPECT_EQ (knobs[1].format (3.0f), "3 Hz");
    EXPECT_EQ (knobs[2].format (1200.0f), "1.2 kHz");

    struct Case
    {
        int knob;
        float given;
        float stored;
        const char* key;
    };
    for (const auto& c : { Case { 0, 0.375f, 0.25f, "hum_width_playing" }, Case { 0, 0.8f, 1.0f, "hum_width_playing" },
                           Case { 0, 10.0f, 4.0f, "hum_width_playing" }, Case { 1, 4.5f, 3.0f, "hum_width_quiet" },
                           Case { 2, 2600.0f, 2000.0f, "hum_up_to" } })
    {
        knobs[static_cast<size_t> (c.knob)].set (c.given);
        EXPECT_EQ (static_cast<double> (wendmark::appkit::SettingsStore::forProduct (product).get (c.key, -1.0)),
                   static_cast<double> (c.stored))
            << c.given;
    }
    EXPECT_EQ (prefs::humWidthPlaying (product)->load(), 4.0f);
    EXPECT_EQ (prefs::humUpTo (product)->load(), 2000.0f);
}

TEST (HumSettings, theMainsChoiceKeepsTheLastOneThatWasOn)
{
    const auto& product = editions::kestruneBass();
    auto& store = wendmark::appkit::SettingsStore::forProduct (product);
    prefs::setHumMains (product, 2);
    EXPECT_EQ (store.get ("hum_mains", {}).toString(), "60");
    EXPECT_EQ (store.get ("hum_last_on", {}).toString(), "60");
    prefs::setHumMains (product, 0);
    EXPECT_EQ (prefs::humMains (product)->load(), 0);
    EXPECT_EQ (store.get ("hum_mains", {}).toString(), "off");
    EXPECT_EQ (prefs::humLastOn (product)->load(), 2);
    prefs::setHumMains (product, 3);
    EXPECT_EQ (store.get ("hum_mains", {}).toString(), "auto");
    EXPECT_EQ (prefs::humLastOn (product)->load(), 3);
}

TEST (TuningLabels, giveTheTablesLabelsOrTheFallbackTwice)
{
    EXPECT_EQ (lookupTuningLabels ("bass-5", "x"), std::make_pair (juce::String ("5 strings"), juce::String ("5 STR")));
    EXPECT_EQ (lookupTuningLabels ("bass-5x", "Bass 5 strings"),
               std::make_pair (juce::String ("Bass 5 strings"), juce::String ("Bass 5 strings")));
}
