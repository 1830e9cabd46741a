// An LV2 instance's life as hosts live it, around the plug-in's own message thread: an instance
// that the host destroys while that thread reports its values to the wrapper, over and over.
#include "Lv2Instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

// The wrapper's listener on the processor goes first when a host destroys an instance; a burst of
// value reports (after every instantiation and every restore) running on the plug-in's message
// thread at that moment must neither reach it nor meet the rest of the instance going. Each round
// destroys its instance a random moment after the bursts were asked for, mostly while one runs;
// the sanitizers' builds check every round.
TEST (Lv2InstanceLife, anInstanceDestroyedDuringABurstOfValueReportsTakesNothingDownWithIt)
{
    const kestrune::testing::Lv2World world ({ kestrune::testing::lv2Bundle (KESTRUNE_PLUGIN_DIR, "KestruneBass") });
    kestrune::testing::UridMap urids;
    const auto* plugin = world.plugin (kestrune::testing::lv2Uri ("KestruneBass"));
    ASSERT_NE (plugin, nullptr);

    kestrune::testing::Lv2State state;
    {
        kestrune::testing::Lv2Instance first (plugin, urids);
        ASSERT_TRUE (first.isValid());
        state = first.save();
        ASSERT_FALSE (state.empty());
    }

    std::mt19937 random (56);
    for (int round = 0; round < 200; ++round)
    {
        kestrune::testing::Lv2Instance instance (plugin, urids);
        ASSERT_TRUE (instance.isValid()) << "round " << round;
        if (round % 2 == 1)
            instance.restore (state);
        for (auto blocks = random() % 3; blocks > 0; --blocks)
            instance.run();
        std::this_thread::sleep_for (std::chrono::microseconds (random() % 2000));
    }
}
